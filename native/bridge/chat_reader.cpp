/*
 * Reads the text of the chat application's front window through a System Events script and picks
 * from it the latest line that looks like a fan's message. The dump script returns one element
 * value per line, and an empty text when the process or its windows are missing. The strict reader
 * turns a launch failure or a refusal into an error code. The fan-line reader then tells an empty
 * snapshot with the application in front from one without it, before handing the text and the
 * excluded replies to pick_last_fan_line.
 */
#include "bridge/chat_reader.h"

#include "bridge/accessibility.h"
#include "common/text.h"

namespace pb {

// The text elements of Infloww's front window, one value per line, in window order.
const QString CHAT_DUMP_SCRIPT = QStringLiteral(R"SCRIPT(
        tell application "System Events"
            if not (exists process "Infloww") then return ""
            tell process "Infloww"
                if (count of windows) = 0 then return ""
                try
                    set value of attribute "AXEnhancedUserInterface" to true
                end try
                set out to ""
                try
                    set els to entire contents of front window
                    repeat with e in els
                        try
                            set rl to role of e
                            if rl is "AXStaticText" or rl is "AXTextField" or rl is "AXTextArea" then
                                try
                                    set v to value of e as text
                                    if v is not "" and v is not "missing value" then
                                        set out to out & v & linefeed
                                    end if
                                end try
                            end if
                        end try
                    end repeat
                end try
                return out
            end tell
        end tell
    )SCRIPT");

// Interface labels of Infloww's window, lower-case, in the order they are tried.
const std::array<QString, 58> FAN_LINE_BLOCKLIST = {
    QStringLiteral("online fans"), QStringLiteral("notifications"), QStringLiteral("newest first"),
    QStringLiteral("all inboxes"), QStringLiteral("pinned"), QStringLiteral("with tips"),
    QStringLiteral("medium spenders"), QStringLiteral("click to open"),
    QStringLiteral("available now"), QStringLiteral("open in new tab"), QStringLiteral("fan insights"),
    QStringLiteral("spending behavior"), QStringLiteral("total spend"), QStringLiteral("last spend"),
    QStringLiteral("highest spend"), QStringLiteral("organization metrics"),
    QStringLiteral("spending power"), QStringLiteral("chargeback risk"),
    QStringLiteral("subscription"), QStringLiteral("auto-renewal"), QStringLiteral("duration"),
    QStringLiteral("status"), QStringLiteral("cost"), QStringLiteral("profile"),
    QStringLiteral("insights"), QStringLiteral("sales"), QStringLiteral("notes"),
    QStringLiteral("scripts"), QStringLiteral("send"), QStringLiteral("clear"),
    QStringLiteral("press \"/\""), QStringLiteral("press \"/\" + keyword"), QStringLiteral("press /"),
    QStringLiteral("quickly search scripts"), QStringLiteral("add a creator"),
    QStringLiteral("clock out"), QStringLiteral("ago"), QStringLiteral("expired"),
    QStringLiteral("free"), QStringLiteral("off"), QStringLiteral("ppv"), QStringLiteral("tip"),
    QStringLiteral("home"), QStringLiteral("$0 lifetime"), QStringLiteral("0 min"),
    QStringLiteral("insufficient data"), QStringLiteral("unknown"), QStringLiteral("online"),
    QStringLiteral("offline"), QStringLiteral("ai "), QStringLiteral("find"),
    QStringLiteral("gallery"), QStringLiteral("messages pro"), QStringLiteral("settings"),
    QStringLiteral("version"), QStringLiteral("operational"), QStringLiteral("fan"),
    QStringLiteral("creator"),
};

// A script that fails to launch or exits nonzero counts as "not frontmost".
bool infloww_is_frontmost(ScriptRunner& scripts) {
    const ScriptRun run = scripts.run(FRONTMOST_APP_SCRIPT);
    if (!run.launched || run.exit_status != 0) {
        return false;
    }
    const QString name = trim_unicode(decode_utf8_lossy(run.stdout_bytes));
    // Qt's case-insensitive compare folds beyond ASCII (the Kelvin sign K folds to k), so
    // the seven letters are compared by hand.
    static const QLatin1StringView kName("infloww");
    // Only ASCII A to Z is folded, so an all-capitals name matches, while a name holding any other
    // character that a full case fold would map onto these letters does not.
    if (name.size() != kName.size()) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
        if (lower != char16_t(kName.at(i).unicode())) {
            return false;
        }
    }
    return true;
}

// The lenient reader: every failure gives an empty text, which cannot be told apart from an empty
// window.
QString read_infloww_chat_text(ScriptRunner& scripts) {
    const ScriptRun run = scripts.run(CHAT_DUMP_SCRIPT);
    if (!run.launched || run.exit_status != 0) {
        return QString();
    }
    return trim_unicode(decode_utf8_lossy(run.stdout_bytes));
}

Result<QString> read_infloww_chat_text_result(ScriptRunner& scripts) {
    const ScriptRun run = scripts.run(CHAT_DUMP_SCRIPT);
    // The launch failure is checked first because classify_script_failure only judges a run that
    // finished.
    if (!run.launched) {
        return Result<QString>::err(QStringLiteral("osascript_launch_fail:") + run.launch_error);
    }
    if (auto error = classify_script_failure(run)) {
        return Result<QString>::err(*error);
    }
    return Result<QString>::ok(trim_unicode(decode_utf8_lossy(run.stdout_bytes)));
}

Result<QString> read_infloww_fan_line(ScriptRunner& scripts, const ExclusionSource& exclusions) {
    const Result<QString> snapshot = read_infloww_chat_text_result(scripts);
    if (!snapshot.is_ok()) {
        return snapshot;
    }
    // An empty snapshot costs a second osascript run to choose between the two error codes.
    if (snapshot.value().isEmpty()) {
        return Result<QString>::err(infloww_is_frontmost(scripts) ? QStringLiteral("infloww_empty_snapshot")
                                                                   : QStringLiteral("infloww_not_frontmost"));
    }
    // An unset source excludes nothing.
    const QStringList excluded = exclusions ? exclusions() : QStringList();
    // When the picker finds no line, the answer is an error rather than an empty success, so
    // callers never receive a blank fan line.
    if (auto line = pick_last_fan_line(snapshot.value(), excluded)) {
        return Result<QString>::ok(*line);
    }
    return Result<QString>::err(QStringLiteral("infloww_no_fan_line"));
}

}  // namespace pb
