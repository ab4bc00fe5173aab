#pragma once

#include "bridge/opener.h"
#include "bridge/script_runner.h"
#include "bridge/send_countdown.h"
#include "common/app_handle.h"
#include "common/clock.h"

#include <QString>

#include <chrono>
#include <optional>

namespace pb {

extern const QString COPY_KEYSTROKE_SCRIPT;
extern const QString SELECT_ALL_KEYSTROKE_SCRIPT;
extern const QString DELETE_KEYSTROKE_SCRIPT;
extern const QString PASTE_KEYSTROKE_SCRIPT;
extern const QString RETURN_KEYSTROKE_SCRIPT;

QString activation_script(const QString& app_name);
// Paste, wait 120 ms inside the script, press Return: one run, so nothing can come between.
QString paste_and_send_script();

// Never fails: the copied selection, else the earlier clipboard text, else "".
QString capture_selection(AppHandle& app, ScriptRunner& scripts, Clock& clock);

// Nothing once reading the clipboard back shows `text`, else why not. setText reports
// nothing, and on X11 another client can keep the selection, so only the read-back tells.
std::optional<QString> write_clipboard_confirmed(AppHandle& app, Clock& clock, const QString& text);

struct PasteRequest {
    QString text;
    bool also_send = false;
    std::optional<QString> target_app;
    bool replace_existing = false;
};

// The user's own clipboard text, owed back once the target has read the pasted one.
struct ClipboardRestore {
    QString saved;
    QString pasted;
};

struct PasteOutcome {
    std::optional<QString> error;  // nothing on success
    // Set after a successful paste over clipboard text: the caller answers first, then
    // runs restore_clipboard before anything else reads the clipboard.
    std::optional<ClipboardRestore> restore;
};

PasteOutcome paste_text(AppHandle& app, ScriptRunner& scripts, Clock& clock, const PasteRequest& request);

// Waits until the target has read the pasted text, then puts the user's text back, but
// only while the clipboard still holds the pasted text: what the user copied meanwhile wins.
void restore_clipboard(AppHandle& app, Clock& clock, const ClipboardRestore& restore);

// An automatic Return held back so the chatter can still stop it.
struct DelayedSend {
    std::chrono::milliseconds delay{0};
    std::optional<QString> target_app;
    // The paste's own restore, which falls inside the window.
    std::optional<ClipboardRestore> restore;
};

struct DelayedSendOutcome {
    std::optional<QString> error;  // the Return's script failed
    bool sent = false;
};

// After a paste without Return: shows the countdown, puts the user's clipboard text back,
// waits out the delay unless cancelled, then brings the target to the front again and
// presses Return. A cancelled send leaves the text typed.
DelayedSendOutcome send_after_countdown(AppHandle& app, ScriptRunner& scripts, Clock& clock, SendCountdown& countdown,
                                        const DelayedSend& send);

std::optional<QString> focus_infloww(Opener& opener);

}  // namespace pb
