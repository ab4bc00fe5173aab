#pragma once

#include "bridge/send_countdown.h"
#include "platform/global_shortcut.h"

#include <functional>
#include <memory>
#include <optional>

namespace pb {

// Esc as a global key for the length of a send countdown only: after a paste Infloww is in
// front, not the panel, so only a grab on the whole desktop lets Esc cancel. Outside the
// window Esc belongs to whatever has the focus. Main thread.
class CancelKey {
public:
    // Grabs Esc with `handler` for a press; throws like register_global_shortcut.
    using Grab = std::function<std::unique_ptr<GlobalShortcut>(ShortcutHandler handler)>;

    CancelKey(std::shared_ptr<SendCountdown> countdown, Grab grab);

    // Seconds left while a countdown runs, nothing once it is over.
    void follow(std::optional<int> seconds_left);
    bool held() const { return grabbed_ != nullptr; }

private:
    std::shared_ptr<SendCountdown> countdown_;
    Grab grab_;
    std::unique_ptr<GlobalShortcut> grabbed_;
};

// The real grab: Esc without modifiers, on X11 or with Carbon.
CancelKey::Grab grab_escape_key();

}  // namespace pb
