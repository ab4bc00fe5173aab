#include "bridge/capture_paste.h"

#include "common/text.h"

#include <algorithm>
#include <chrono>

namespace pb {

using std::chrono::milliseconds;

const QString COPY_KEYSTROKE_SCRIPT =
    QStringLiteral("tell application \"System Events\" to keystroke \"c\" using {command down}");
const QString SELECT_ALL_KEYSTROKE_SCRIPT =
    QStringLiteral("tell application \"System Events\" to keystroke \"a\" using {command down}");
const QString DELETE_KEYSTROKE_SCRIPT = QStringLiteral("tell application \"System Events\" to key code 51");
const QString PASTE_KEYSTROKE_SCRIPT =
    QStringLiteral("tell application \"System Events\" to keystroke \"v\" using {command down}");
const QString RETURN_KEYSTROKE_SCRIPT = QStringLiteral("tell application \"System Events\" to key code 36");

namespace {

// Fixed pacing for System Events and the target application; see paste_text.
constexpr milliseconds kCopySettle{120};
constexpr milliseconds kNoTargetSettle{180};
constexpr milliseconds kActivationSettle{280};
constexpr milliseconds kClearStepSettle{60};
constexpr milliseconds kBeforePaste{40};
// The target reads the clipboard after the paste script has returned; putting the
// earlier text back sooner would paste that instead of the reply.
constexpr milliseconds kRestoreDelay{220};
// A clipboard that takes a write shows it at once on macOS and within a few event-loop
// turns on X11; one that has not after this long did not take it.
constexpr milliseconds kWriteConfirmDeadline{500};
constexpr milliseconds kWriteConfirmPoll{10};
// How often the countdown looks for a cancel: well under what a person notices.
constexpr milliseconds kCountdownPoll{50};

// Nothing for a script that ran and exited 0, else the error text a command answers.
std::optional<QString> script_failure(const ScriptRun& run) {
    if (!run.launched) {
        return QStringLiteral("osascript failed: ") + run.launch_error;
    }
    if (run.exit_status != 0) {
        return trim_unicode(decode_utf8_lossy(run.stderr_bytes));
    }
    return std::nullopt;
}

int whole_seconds_left(milliseconds left) {
    return static_cast<int>((std::max(left, milliseconds(0)).count() + 999) / 1000);
}

}  // namespace

QString activation_script(const QString& app_name) {
    QString name = app_name;
    name.remove(QLatin1Char('"'));
    return QStringLiteral("tell application \"") + name + QStringLiteral("\" to activate");
}

QString paste_and_send_script() {
    return PASTE_KEYSTROKE_SCRIPT + QStringLiteral("\ndelay 0.12\n") + RETURN_KEYSTROKE_SCRIPT;
}

QString capture_selection(AppHandle& app, ScriptRunner& scripts, Clock& clock) {
    const std::optional<QString> earlier = app.read_clipboard_text();
    scripts.run(COPY_KEYSTROKE_SCRIPT);
    clock.sleep_for(kCopySettle);
    if (std::optional<QString> copied = app.read_clipboard_text(); copied && !trim_unicode(*copied).isEmpty()) {
        return *copied;
    }
    return earlier.value_or(QString());
}

std::optional<QString> write_clipboard_confirmed(AppHandle& app, Clock& clock, const QString& text) {
    if (auto error = app.write_clipboard_text(text)) {
        return error;
    }
    const Clock::time_point deadline = clock.now() + kWriteConfirmDeadline;
    while (app.read_clipboard_text() != text) {
        if (clock.now() >= deadline) {
            return QStringLiteral("the system clipboard did not accept the text");
        }
        clock.sleep_for(kWriteConfirmPoll);
    }
    return std::nullopt;
}

PasteOutcome paste_text(AppHandle& app, ScriptRunner& scripts, Clock& clock, const PasteRequest& request) {
    if (request.target_app) {
        scripts.run(activation_script(*request.target_app));
        clock.sleep_for(kActivationSettle);
    } else {
        clock.sleep_for(kNoTargetSettle);
    }
    if (request.replace_existing) {
        scripts.run(SELECT_ALL_KEYSTROKE_SCRIPT);
        clock.sleep_for(kClearStepSettle);
        scripts.run(DELETE_KEYSTROKE_SCRIPT);
        clock.sleep_for(kClearStepSettle);
    }

    const std::optional<QString> saved = app.read_clipboard_text();
    if (auto error = write_clipboard_confirmed(app, clock, request.text)) {
        // A refused write may still have changed the clipboard: the user's text goes back.
        if (saved) {
            app.write_clipboard_text(*saved);
        }
        return {QStringLiteral("clipboard write failed: ") + *error, std::nullopt};
    }
    clock.sleep_for(kBeforePaste);

    const ScriptRun run = scripts.run(request.also_send ? paste_and_send_script() : PASTE_KEYSTROKE_SCRIPT);
    if (auto failure = script_failure(run)) {
        // Nothing was pasted, so the user's earlier text goes back at once.
        if (saved) {
            app.write_clipboard_text(*saved);
        }
        return {failure, std::nullopt};
    }
    if (saved) {
        return {std::nullopt, ClipboardRestore{*saved, request.text}};
    }
    return {};
}

void restore_clipboard(AppHandle& app, Clock& clock, const ClipboardRestore& restore) {
    clock.sleep_for(kRestoreDelay);
    if (app.read_clipboard_text() == restore.pasted) {
        app.write_clipboard_text(restore.saved);
    }
}

DelayedSendOutcome send_after_countdown(AppHandle& app, ScriptRunner& scripts, Clock& clock, SendCountdown& countdown,
                                        const DelayedSend& send) {
    countdown.begin();
    const Clock::time_point end = clock.now() + send.delay;
    int shown = whole_seconds_left(send.delay);
    app.show_send_countdown(shown);
    if (send.restore) {
        restore_clipboard(app, clock, *send.restore);
    }
    while (!countdown.cancelled() && clock.now() < end) {
        clock.sleep_for(std::min(kCountdownPoll, std::chrono::duration_cast<milliseconds>(end - clock.now())));
        const int left = whole_seconds_left(std::chrono::duration_cast<milliseconds>(end - clock.now()));
        if (left > 0 && left != shown) {
            shown = left;
            app.show_send_countdown(shown);
        }
    }
    const bool go = countdown.finish();
    app.show_send_countdown(std::nullopt);
    if (!go) {
        return {std::nullopt, false};
    }
    if (send.target_app) {
        scripts.run(activation_script(*send.target_app));
        clock.sleep_for(kActivationSettle);
    }
    if (auto failure = script_failure(scripts.run(RETURN_KEYSTROKE_SCRIPT))) {
        return {failure, false};
    }
    return {std::nullopt, true};
}

std::optional<QString> focus_infloww(Opener& opener) {
    if (auto reason = opener.open({QStringLiteral("-a"), QStringLiteral("Infloww")})) {
        return QStringLiteral("open failed: ") + *reason;
    }
    return std::nullopt;
}

}  // namespace pb
