/*
 * Runs one hotkey press and filters shortcut reports down to the registered press. The captured
 * selection wins when it has text after trimming. Otherwise, if the chat app is in front and its
 * dump yields a fan line, that line is shown. Otherwise the panel opens with the raw capture.
 */
#include "shell/hotkey_routine.h"

#include "bridge/capture_paste.h"
#include "bridge/chat_reader.h"
#include "common/text.h"

namespace pb {

void run_hotkey_routine(AppHandle& app, ScriptRunner& scripts, Clock& clock, const LiveState& live) {
    const QString captured = capture_selection(app, scripts, clock);
    if (!trim_unicode(captured).isEmpty()) {
        app.show_panel(captured, QStringLiteral("hotkey"));
        return;
    }
    if (infloww_is_frontmost(scripts)) {
        const QString dump = read_infloww_chat_text(scripts);
        if (!dump.isEmpty()) {
            if (const auto line = pick_last_fan_line(dump, live.recent_self_replies())) {
                app.show_panel(*line, QStringLiteral("hotkey-infloww"));
                return;
            }
        }
    }
    // Reached with a blank capture and no fan line, so the panel still opens once.
    app.show_panel(captured, QStringLiteral("hotkey"));
}

void HotkeyHandler::on_shortcut(const Shortcut& shortcut, ShortcutState state) const {
    // Ignores reports that come before remember, reports for another shortcut, and releases.
    if (!registered_ || shortcut != *registered_ || state != ShortcutState::pressed) {
        return;
    }
    on_press_();
}

}  // namespace pb
