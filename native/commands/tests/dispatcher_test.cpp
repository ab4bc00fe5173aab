/*
 * Checks the command dispatcher's contract from the outside: the exact set of command names,
 * argument validation that rejects a call before any body runs, each body's effect once its
 * arguments are converted, and body errors passed back word for word. Every case builds its own
 * Harness, so the fakes start empty and nothing leaks between cases. Table-driven cases pair an
 * arrange step, which scripts FakeScriptRunner answers, the clipboard or live state before the
 * call, with a verify step that reads what the fakes recorded afterwards; SCOPED_TRACE labels each
 * failure with its case.
 */
#include "commands/dispatcher.h"

#include "bridge/accessibility.h"
#include "bridge/capture_paste.h"
#include "bridge/chat_reader.h"
#include "bridge/testing/fake_script_runner.h"
#include "common/testing/fake_app_handle.h"
#include "common/testing/fake_clock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>

namespace pb {
namespace {

using testing::FakeAppHandle;
using testing::FakeClock;
using testing::FakeScriptRunner;

// Opener that records each argument list it is given and answers with launch_error, which stays
// empty (success) unless a case sets it to simulate a failed launch.
class RecordingOpener final : public Opener {
public:
    std::optional<QString> open(const QStringList& arguments) override {
        calls.push_back(arguments);
        return launch_error;
    }
    std::vector<QStringList> calls;
    std::optional<QString> launch_error;
};

// Parses a case's argument text; text that is not a JSON object gives an empty object, because
// QJsonDocument::fromJson yields a null document then.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

struct Harness {
    // The dispatcher is declared after all the fakes, so their default initializers have already
    // run when CoreContext takes these shared pointers; declaring the dispatcher earlier would
    // make it read them before they are constructed.
    Harness() : dispatcher(CoreContext{app, live, scripts, opener, clock, countdown}) {}

    // Dispatches through the const dispatcher with the arguments parsed from text; omitted
    // arguments mean an empty object.
    CommandAnswer call(const QString& name, const char* args = "{}") const {
        return dispatcher.dispatch(name, json(args));
    }
    // True when no command body has touched anything.
    bool untouched() const {
        // Covers the channels a body could touch here: scripts run, clipboard reads, panel opens
        // and hides, settings, the opener, both live flags and noted replies; any other channel is
        // not checked.
        return scripts->scripts().empty() && app->clipboard_reads() == 0 && app->panel_opens().empty()
            && app->hide_panel_calls() == 0 && app->show_settings_calls() == 0 && opener->calls.empty()
            && !live->live_enabled && !live->infloww_enabled && live->recent_self_replies().isEmpty();
    }

    std::shared_ptr<FakeAppHandle> app = std::make_shared<FakeAppHandle>();
    std::shared_ptr<LiveState> live = std::make_shared<LiveState>();
    std::shared_ptr<FakeScriptRunner> scripts = std::make_shared<FakeScriptRunner>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<SendCountdown> countdown = std::make_shared<SendCountdown>();
    Dispatcher dispatcher;
};

TEST(Dispatcher, AnswersExactlyTheSeventeenCommands) {
    const QStringList expected = {
        "open_settings", "hide_panel", "trigger_panel", "suggest_for_current_infloww", "read_infloww_fan_line",
        "capture_selection", "paste_text", "cancel_send", "set_live_mode", "get_live_mode", "note_self_reply",
        "set_infloww_mode", "get_infloww_mode", "check_accessibility", "open_accessibility_settings",
        "focus_infloww", "probe_infloww",
    };
    // QStringList equality is order-sensitive, so this also pins the order command_names reports.
    EXPECT_EQ(Dispatcher::command_names(), expected);
    Harness h;
    for (const QString& name : expected) {
        EXPECT_TRUE(h.dispatcher.has_command(name)) << name.toStdString();
    }
    // Lookup is case-sensitive: a name that differs only in case is not a command.
    EXPECT_FALSE(h.dispatcher.has_command(QStringLiteral("Get_Live_Mode")));
}

// Each case expects the exact error text, shaped as "invalid args `key` for command `name`: "
// followed by either a missing-key clause or a got-type clause. Null counts as a wrong type for
// required keys but is accepted for keys described as "or null".
TEST(Dispatcher, RejectsUnknownNamesAndBadArgumentsBeforeAnyBodyRuns) {
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {"no_such_command", "{}", "unknown command: no_such_command"},
        {"GET_LIVE_MODE", "{}", "unknown command: GET_LIVE_MODE"},
        {"", "{}", "unknown command: "},
        {"paste_text", R"({"alsoSend": true})",
         "invalid args `text` for command `paste_text`: missing required key, expected a string"},
        {"paste_text", R"({"text": 42, "alsoSend": true})",
         "invalid args `text` for command `paste_text`: expected a string, got a number"},
        {"paste_text", R"({"text": "hi"})",
         "invalid args `alsoSend` for command `paste_text`: missing required key, expected a boolean"},
        {"paste_text", R"({"text": "hi", "alsoSend": "true"})",
         "invalid args `alsoSend` for command `paste_text`: expected a boolean, got a string"},
        {"paste_text", R"({"text": "hi", "alsoSend": null})",
         "invalid args `alsoSend` for command `paste_text`: expected a boolean, got null"},
        {"paste_text", R"({"text": "hi", "alsoSend": true, "targetApp": 1})",
         "invalid args `targetApp` for command `paste_text`: expected a string or null, got a number"},
        {"paste_text", R"({"text": "hi", "alsoSend": true, "replaceExisting": "yes"})",
         "invalid args `replaceExisting` for command `paste_text`: expected a boolean or null, got a string"},
        {"set_live_mode", "{}",
         "invalid args `enabled` for command `set_live_mode`: missing required key, expected a boolean"},
        {"set_live_mode", R"({"enabled": 1})",
         "invalid args `enabled` for command `set_live_mode`: expected a boolean, got a number"},
        {"set_infloww_mode", R"({"enabled": [true]})",
         "invalid args `enabled` for command `set_infloww_mode`: expected a boolean, got an array"},
        {"note_self_reply", "{}",
         "invalid args `text` for command `note_self_reply`: missing required key, expected a string"},
        {"note_self_reply", R"({"text": {"value": "hi"}})",
         "invalid args `text` for command `note_self_reply`: expected a string, got an object"},
        {"trigger_panel", R"({"selection": false})",
         "invalid args `selection` for command `trigger_panel`: expected a string or null, got a boolean"},
    };
    // A fresh Harness per case keeps one case's recorded calls out of the next case's untouched()
    // check.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        Harness h;
        const CommandAnswer answer = h.call(QString::fromUtf8(c.command), c.args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, QString::fromUtf8(c.error));
        // Validation must finish before the body: a rejected call leaves no script, clipboard
        // read, window call or live-state change behind.
        EXPECT_TRUE(h.untouched());
    }
}

TEST(Dispatcher, RunsEachBodyWithItsConvertedArguments) {
    struct Case {
        const char* name;
        const char* command;
        const char* args;
        // Prepares the fakes before the call, so it takes a mutable Harness.
        std::function<void(Harness&)> arrange;
        // Compared with answer.value by QJsonValue equality, so the types must match: Null, a bool
        // and an empty string are different results.
        QJsonValue expected;
        // Inspects what the fakes recorded after the call.
        std::function<void(const Harness&)> verify;
    };
    const auto nothing = [](const Harness&) {};
    // Builds an arrange step in which the chat dump script exits 0 with the given text plus a
    // newline on stdout; capturing the pointer is enough because every argument passed is a string
    // literal.
    const auto chat = [](const char* text) {
        return [text](Harness& h) {
            h.scripts->answer(CHAT_DUMP_SCRIPT, ScriptRun::finished(0, QByteArray(text) + '\n', {}));
        };
    };
    using Opens = std::vector<FakeAppHandle::PanelOpen>;
    // Compares recorded panel opens field by field; the ASSERT on size returns from this lambda
    // early, so the index loop never reads past either vector.
    const auto opened = [](const Harness& h, const Opens& expected) {
        const Opens actual = h.app->panel_opens();
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].selection, expected[i].selection);
            EXPECT_EQ(actual[i].source, expected[i].source);
        }
    };
    const Case cases[] = {
        {"open_settings", "open_settings", "{}", nothing, QJsonValue::Null,
         [](const Harness& h) { EXPECT_EQ(h.app->show_settings_calls(), 1); }},
        {"hide_panel", "hide_panel", "{}", nothing, QJsonValue::Null,
         [](const Harness& h) { EXPECT_EQ(h.app->hide_panel_calls(), 1); }},
        {"trigger_panel without selection", "trigger_panel", "{}", nothing, QJsonValue::Null,
         [&](const Harness& h) { opened(h, {{"", "manual"}}); }},
        {"trigger_panel with null selection", "trigger_panel", R"({"selection": null})", nothing, QJsonValue::Null,
         [&](const Harness& h) { opened(h, {{"", "manual"}}); }},
        {"trigger_panel with selection", "trigger_panel", R"({"selection": "hi you"})", nothing, QJsonValue::Null,
         [&](const Harness& h) { opened(h, {{"hi you", "manual"}}); }},
        {"suggest_for_current_infloww", "suggest_for_current_infloww", "{}", chat("Online\nmiss me?"),
         QJsonValue::Null, [&](const Harness& h) { opened(h, {{"miss me?", "infloww-manual"}}); }},
        {"read_infloww_fan_line skips noted replies", "read_infloww_fan_line", "{}",
         [&](Harness& h) {
             // The dump's last line is noted as the app's own reply below, so the command answers
             // with the line before it.
             chat("are you there?\nyes i am here")(h);
             h.live->note_self_reply(QStringLiteral("yes i am here"));
         },
         QStringLiteral("are you there?"), nothing},
        {"capture_selection", "capture_selection", "{}",
         [](Harness& h) { h.app->set_clipboard(QStringLiteral(" copied ")); }, QStringLiteral(" copied "),
         [](const Harness& h) { EXPECT_EQ(h.scripts->scripts(), std::vector<QString>{COPY_KEYSTROKE_SCRIPT}); }},
        {"paste_text, optional arguments absent", "paste_text", R"({"text": "hello", "alsoSend": false})", nothing,
         QJsonValue::Null,
         [](const Harness& h) {
             // Without targetApp or replaceExisting the body runs only the paste keystroke.
             EXPECT_EQ(h.scripts->scripts(), std::vector<QString>{PASTE_KEYSTROKE_SCRIPT});
             // The exact sleep sequence on the clock is pinned: changing either wait in the body
             // changes this list.
             EXPECT_EQ(h.clock->sleeps_ms(), (std::vector<long long>{180, 40}));
             // The text stays on the clipboard after pasting.
             EXPECT_EQ(h.app->clipboard(), QStringLiteral("hello"));
         }},
        {"paste_text, optional arguments null", "paste_text",
         R"({"text": "hello", "alsoSend": false, "targetApp": null, "replaceExisting": null})", nothing,
         QJsonValue::Null,
         [](const Harness& h) { EXPECT_EQ(h.scripts->scripts(), std::vector<QString>{PASTE_KEYSTROKE_SCRIPT}); }},
        {"paste_text, every argument", "paste_text",
         R"({"text": "hello", "alsoSend": true, "targetApp": "Infloww", "replaceExisting": true})", nothing,
         QJsonValue::Null,
         [](const Harness& h) {
             // With every argument set: activate the target, select all and delete
             // (replaceExisting), then paste and send in a single script.
             EXPECT_EQ(h.scripts->scripts(),
                       (std::vector<QString>{activation_script(QStringLiteral("Infloww")), SELECT_ALL_KEYSTROKE_SCRIPT,
                                             DELETE_KEYSTROKE_SCRIPT, paste_and_send_script()}));
         }},
        {"paste_text, send after a countdown", "paste_text",
         R"({"text": "hello", "alsoSend": true, "targetApp": "Infloww", "sendDelayMs": 2000})", nothing,
         QStringLiteral("sent"),
         [](const Harness& h) {
             // A non-zero sendDelayMs splits the work into activate and paste, then after the
             // countdown activate again and press Return, and the answer becomes "sent" instead of
             // null.
             const QString activate = activation_script(QStringLiteral("Infloww"));
             EXPECT_EQ(h.scripts->scripts(),
                       (std::vector<QString>{activate, PASTE_KEYSTROKE_SCRIPT, activate, RETURN_KEYSTROKE_SCRIPT}));
         }},
        {"paste_text, a zero delay sends in one run", "paste_text",
         R"({"text": "hello", "alsoSend": true, "sendDelayMs": 0})", nothing, QJsonValue::Null,
         [](const Harness& h) { EXPECT_EQ(h.scripts->scripts(), std::vector<QString>{paste_and_send_script()}); }},
        {"cancel_send without a countdown", "cancel_send", "{}", nothing, false, nothing},
        {"set_live_mode", "set_live_mode", R"({"enabled": true})", nothing, QJsonValue::Null,
         [](const Harness& h) {
             // Live mode alone changes only its own flag and emits no event to the shell.
             EXPECT_TRUE(h.live->live_enabled);
             EXPECT_FALSE(h.live->infloww_enabled);
             EXPECT_TRUE(h.app->events().empty());
         }},
        {"get_live_mode", "get_live_mode", "{}", [](Harness& h) { h.live->live_enabled = true; }, true, nothing},
        {"note_self_reply", "note_self_reply", R"({"text": "  see you soon \n"})", nothing, QJsonValue::Null,
         [](const Harness& h) {
             // The note is stored trimmed: the leading spaces, trailing space and newline are
             // removed.
             EXPECT_EQ(h.live->recent_self_replies(), QStringList{QStringLiteral("see you soon")});
         }},
        {"set_infloww_mode", "set_infloww_mode", R"({"enabled": true})",
         [](Harness& h) { h.live->live_enabled = true; }, QJsonValue::Null,
         [](const Harness& h) {
             // Turning the second mode on leaves live_enabled as it was (true here).
             EXPECT_TRUE(h.live->infloww_enabled);
             EXPECT_TRUE(h.live->live_enabled);
         }},
        {"get_infloww_mode", "get_infloww_mode", "{}", nothing, false, nothing},
        {"check_accessibility, other failure", "check_accessibility", "{}",
         [](Harness& h) { h.scripts->answer(FRONTMOST_APP_SCRIPT, ScriptRun::finished(1, {}, "some error")); },
         true, nothing},
        {"check_accessibility, refused", "check_accessibility", "{}",
         [](Harness& h) {
             // Only this refusal text in stderr maps to false; the case above, with exit 1 and
             // other text, answers true, so unrecognized failures do not count as missing access.
             h.scripts->answer(FRONTMOST_APP_SCRIPT, ScriptRun::finished(1, {}, "Not Allowed to send keystrokes"));
         },
         false, nothing},
        {"open_accessibility_settings", "open_accessibility_settings", "{}", nothing, QJsonValue::Null,
         [](const Harness& h) { EXPECT_EQ(h.opener->calls, std::vector<QStringList>{{ACCESSIBILITY_PANE_URL}}); }},
        {"focus_infloww", "focus_infloww", "{}", nothing, QJsonValue::Null,
         [](const Harness& h) {
             // Focusing passes the opener "-a" followed by the app name, as one argument list.
             EXPECT_EQ(h.opener->calls, (std::vector<QStringList>{{QStringLiteral("-a"), QStringLiteral("Infloww")}}));
         }},
        {"probe_infloww", "probe_infloww", "{}", chat("  Online\nhey  "), QStringLiteral("Online\nhey"), nothing},
        {"probe_infloww folds failures into empty text", "probe_infloww", "{}",
         [](Harness& h) {
             // A failing dump is not an error for probing: the answer is ok with an empty string,
             // unlike the fan-line commands, which report it.
             h.scripts->answer(CHAT_DUMP_SCRIPT, ScriptRun::finished(1, {}, "not allowed assistive access (-25211)"));
         },
         QStringLiteral(""), nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        c.arrange(h);
        const CommandAnswer answer = h.call(QString::fromUtf8(c.command), c.args);
        // Every case here must succeed; the error text is printed when one does not.
        EXPECT_TRUE(answer.ok) << answer.error.toStdString();
        EXPECT_EQ(answer.value, c.expected);
        c.verify(h);
    }
}

TEST(Dispatcher, PassesBodyErrorsThroughUnchanged) {
    struct Case {
        const char* name;
        const char* command;
        const char* args;
        std::function<void(Harness&)> arrange;
        const char* error;
    };
    // One failing dump maps to the fixed text accessibility_denied for both the fan-line read and
    // the suggestion, instead of the script's stderr.
    const auto dump_fails = [](Harness& h) {
        h.scripts->answer(CHAT_DUMP_SCRIPT, ScriptRun::finished(1, {}, "execution error: (-25211)"));
    };
    // Setting launch_error makes the open fail; the body prefixes the text with "open failed: ".
    const auto refuse_open = [](Harness& h) { h.opener->launch_error = QStringLiteral("not on this system"); };
    // Among these, a sendDelayMs of 5001 is one above the accepted 0 to 5000 and fails with the
    // invalid-args message shape.
    const Case cases[] = {
        {"read_infloww_fan_line", "read_infloww_fan_line", "{}", dump_fails, "accessibility_denied"},
        {"suggest_for_current_infloww", "suggest_for_current_infloww", "{}", dump_fails, "accessibility_denied"},
        {"paste_text, clipboard write", "paste_text", R"({"text": "hi", "alsoSend": true})",
         [](Harness& h) { h.app->set_write_error(QStringLiteral("clipboard busy")); },
         "clipboard write failed: clipboard busy"},
        {"paste_text, launch", "paste_text", R"({"text": "hi", "alsoSend": false})",
         [](Harness& h) {
             // A run that never starts is reported with the "osascript failed: " prefix and the
             // launch message.
             h.scripts->answer(PASTE_KEYSTROKE_SCRIPT, ScriptRun::launch_failed(QStringLiteral("no osascript")));
         },
         "osascript failed: no osascript"},
        {"paste_text, script error", "paste_text", R"({"text": "hi", "alsoSend": false})",
         [](Harness& h) {
             // A script's own error reaches the caller with no prefix and with the surrounding
             // spaces and newline trimmed.
             h.scripts->answer(PASTE_KEYSTROKE_SCRIPT, ScriptRun::finished(1, {}, "  not allowed (-1743)\n"));
         },
         "not allowed (-1743)"},
        {"paste_text, send delay out of range", "paste_text", R"({"text": "hi", "alsoSend": true, "sendDelayMs": 5001})",
         [](Harness&) {}, "invalid args `sendDelayMs` for command `paste_text`: expected 0 to 5000"},
        {"paste_text, Return after the countdown fails", "paste_text",
         R"({"text": "hi", "alsoSend": true, "sendDelayMs": 2000})",
         [](Harness& h) {
             // The paste succeeds but the Return after the countdown fails; that later failure
             // becomes the answer.
             h.scripts->answer(RETURN_KEYSTROKE_SCRIPT, ScriptRun::finished(1, {}, "not allowed (-1743)"));
         },
         "not allowed (-1743)"},
        {"open_accessibility_settings", "open_accessibility_settings", "{}", refuse_open,
         "open failed: not on this system"},
        {"focus_infloww", "focus_infloww", "{}", refuse_open, "open failed: not on this system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        c.arrange(h);
        const CommandAnswer answer = h.call(QString::fromUtf8(c.command), c.args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, QString::fromUtf8(c.error));
        // No failure opens the panel, so the suggestion command opens it only after a successful
        // read.
        EXPECT_TRUE(h.app->panel_opens().empty());
    }
}

}  // namespace
}  // namespace pb
