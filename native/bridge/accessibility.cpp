/*
 * Runs a System Events script and reads osascript's error text to tell a refused Accessibility
 * permission apart from other script failures, and opens the settings pane where that permission
 * is granted. classify_script_failure gives the strict readers an error code for a finished run.
 * check_accessibility is the lenient check: it answers true unless the script did not launch or
 * its error text shows a refusal.
 */
#include "bridge/accessibility.h"

#include "common/text.h"

namespace pb {

const QString FRONTMOST_APP_SCRIPT = QStringLiteral(
    "tell application \"System Events\" to name of first application process whose frontmost is true");

const QString ACCESSIBILITY_PANE_URL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

namespace {

const QString kRefusalNumber = QStringLiteral("-25211");

}  // namespace

std::optional<QString> classify_script_failure(const ScriptRun& run) {
    const QString err = decode_utf8_lossy(run.stderr_bytes);
    // A refusal counts whatever the exit status: osascript may exit 0 after reporting it.
    if (err.contains(kRefusalNumber) || err.toLower().contains(QStringLiteral("not allowed assistive access"))) {
        return QStringLiteral("accessibility_denied");
    }
    if (run.exit_status != 0) {
        return QStringLiteral("osascript_error:") + trim_unicode(err);
    }
    return std::nullopt;
}

bool check_accessibility(ScriptRunner& scripts) {
    const ScriptRun run = scripts.run(FRONTMOST_APP_SCRIPT);
    if (!run.launched) {
        return false;
    }
    const QString err = decode_utf8_lossy(run.stderr_bytes);
    // Looser than classify_script_failure on refusals, since any "not allowed" text counts, yet a
    // nonzero exit without such text still answers true.
    return !err.contains(kRefusalNumber) && !err.toLower().contains(QStringLiteral("not allowed"));
}

std::optional<QString> open_accessibility_settings(Opener& opener) {
    if (auto reason = opener.open({ACCESSIBILITY_PANE_URL})) {
        return QStringLiteral("open failed: ") + *reason;
    }
    return std::nullopt;
}

}  // namespace pb
