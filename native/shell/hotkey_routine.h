#pragma once

#include "bridge/script_runner.h"
#include "common/app_handle.h"
#include "common/clock.h"
#include "live/live_state.h"
#include "platform/global_shortcut.h"

#include <functional>
#include <optional>

namespace pb {

// What one press of the global shortcut does: capture the selection, or else read the
// fan's last line from Infloww when it is in front, and open the panel exactly once.
void run_hotkey_routine(AppHandle& app, ScriptRunner& scripts, Clock& clock, const LiveState& live);

// The global-shortcut handler: compares each report with the registered shortcut and,
// for a press, calls `on_press`, which must not block (the app queues the routine on the
// command worker, so a capture never runs beside a paste). No debounce: two presses run
// two routines, one after the other.
class HotkeyHandler {
public:
    explicit HotkeyHandler(std::function<void()> on_press) : on_press_(std::move(on_press)) {}

    // Set once the facility has registered the shortcut and numbered it.
    void remember(const Shortcut& registered) { registered_ = registered; }
    void on_shortcut(const Shortcut& shortcut, ShortcutState state) const;

private:
    std::function<void()> on_press_;
    std::optional<Shortcut> registered_;
};

}  // namespace pb
