#pragma once

#include <mutex>

namespace pb {

// The window before an automatic Return in which the chatter can still cancel. The command
// worker runs one window at a time; cancel() comes from any thread (Esc, the tray, a page).
class SendCountdown {
public:
    // Opens a window; a cancel from before it does not carry over.
    void begin();
    // True when a window was open and is now cancelled. Outside a window it does nothing,
    // so a late Esc never cancels the next send.
    bool cancel();
    bool cancelled() const;
    // Closes the window: true when the Return may go, false when it was cancelled. After
    // this, a cancel can no longer stop this send.
    bool finish();

private:
    mutable std::mutex mutex_;
    bool open_ = false;
    bool cancelled_ = false;
};

}  // namespace pb
