/*
 * Keeps the countdown window's two flags under one mutex, so cancel() from another thread sees
 * begin and finish whole.
 */
#include "bridge/send_countdown.h"

namespace pb {

void SendCountdown::begin() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cancelled_ = false;
}

bool SendCountdown::cancel() {
    std::lock_guard lock(mutex_);
    // A second cancel in the same window returns false, so Esc and the tray together count once.
    if (!open_ || cancelled_) {
        return false;
    }
    cancelled_ = true;
    return true;
}

bool SendCountdown::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool SendCountdown::finish() {
    std::lock_guard lock(mutex_);
    open_ = false;
    return !cancelled_;
}

}  // namespace pb
