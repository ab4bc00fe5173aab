#include "bridge/capture_paste.h"

#include "common/text.h"

#include <chrono>
#include <system_error>
#include <thread>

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

void restore_later(const std::shared_ptr<AppHandle>& app, const std::shared_ptr<Clock>& clock, QString saved) {
    try {
        std::thread([app, clock, saved = std::move(saved)] {
            clock->sleep_for(kRestoreDelay);
            app->write_clipboard_text(saved);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: do the restore here rather than lose the user's text. The
        // paste itself worked, so the command still succeeds.
        clock->sleep_for(kRestoreDelay);
        app->write_clipboard_text(saved);
    }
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

std::optional<QString> paste_text(const std::shared_ptr<AppHandle>& app, ScriptRunner& scripts,
                                  const std::shared_ptr<Clock>& clock, const PasteRequest& request) {
    if (request.target_app) {
        scripts.run(activation_script(*request.target_app));
        clock->sleep_for(kActivationSettle);
    } else {
        clock->sleep_for(kNoTargetSettle);
    }
    if (request.replace_existing) {
        scripts.run(SELECT_ALL_KEYSTROKE_SCRIPT);
        clock->sleep_for(kClearStepSettle);
        scripts.run(DELETE_KEYSTROKE_SCRIPT);
        clock->sleep_for(kClearStepSettle);
    }

    const std::optional<QString> saved = app->read_clipboard_text();
    if (auto error = app->write_clipboard_text(request.text)) {
        return QStringLiteral("clipboard write failed: ") + *error;
    }
    clock->sleep_for(kBeforePaste);

    const ScriptRun run = scripts.run(request.also_send ? paste_and_send_script() : PASTE_KEYSTROKE_SCRIPT);
    if (run.launched && run.exit_status == 0) {
        if (saved) {
            restore_later(app, clock, *saved);
        }
        return std::nullopt;
    }
    // Nothing was pasted, so the user's earlier text goes back at once.
    if (saved) {
        app->write_clipboard_text(*saved);
    }
    if (!run.launched) {
        return QStringLiteral("osascript failed: ") + run.launch_error;
    }
    return trim_unicode(decode_utf8_lossy(run.stderr_bytes));
}

std::optional<QString> focus_infloww(Opener& opener) {
    if (auto reason = opener.open({QStringLiteral("-a"), QStringLiteral("Infloww")})) {
        return QStringLiteral("open failed: ") + *reason;
    }
    return std::nullopt;
}

}  // namespace pb
