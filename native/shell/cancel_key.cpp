/*
 * Grabs Esc across the desktop while a send countdown runs, and a press cancels the shared
 * countdown. follow is called on every tick, so one grab is taken on the first tick and kept until
 * the countdown is over.
 */
#include "shell/cancel_key.h"

#include <QtGlobal>

#include <exception>

namespace pb {

CancelKey::CancelKey(std::shared_ptr<SendCountdown> countdown, Grab grab)
    : countdown_(std::move(countdown)), grab_(std::move(grab)) {}

void CancelKey::follow(std::optional<int> seconds_left) {
    if (!seconds_left) {
        // Dropping the grab object hands Esc back once the countdown is over.
        grabbed_.reset();
        return;
    }
    if (grabbed_) {
        return;
    }
    // If the grab throws, grabbed_ stays null, so the next tick tries again.
    try {
        grabbed_ = grab_([countdown = countdown_](const Shortcut&, ShortcutState state) {
            if (state == ShortcutState::pressed) countdown->cancel();
        });
    } catch (const std::exception& error) {
        // The panel's "cancel" and the tray's "Cancel send" still stop the send.
        qWarning("parleybird: Esc cannot cancel this send: %s", error.what());
    }
}

CancelKey::Grab grab_escape_key() {
    return [](ShortcutHandler handler) {
        return register_global_shortcut(Qt::NoModifier, Qt::Key_Escape, std::move(handler));
    };
}

}  // namespace pb
