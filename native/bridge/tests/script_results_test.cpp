// How script outcomes become answers: the classifier, the Accessibility check, the
// frontmost test and the chat readers, on a recording script runner.
#include "bridge/accessibility.h"
#include "bridge/chat_reader.h"
#include "bridge/testing/fake_script_runner.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pb {
namespace {

using testing::FakeScriptRunner;

// Wraps ScriptRun::finished so each case table reads as exit status, standard output, then error
// output.
ScriptRun finished(int status, const QByteArray& out, const QByteArray& err) {
    return ScriptRun::finished(status, out, err);
}

// Pins the script texts and the settings pane address down to whitespace, so any edit to them
// fails here and has to be made on purpose.
TEST(Scripts, TextsAreExact) {
    EXPECT_EQ(FRONTMOST_APP_SCRIPT.size(), 93);
    EXPECT_EQ(CHAT_DUMP_SCRIPT.size(), 1177);
    EXPECT_TRUE(CHAT_DUMP_SCRIPT.startsWith("\n        tell application \"System Events\"\n"));
    EXPECT_TRUE(CHAT_DUMP_SCRIPT.endsWith("\n        end tell\n    "));
    EXPECT_EQ(CHAT_DUMP_SCRIPT.count(QLatin1Char('\n')), 28);
    EXPECT_TRUE(CHAT_DUMP_SCRIPT.contains(
        "            if rl is \"AXStaticText\" or rl is \"AXTextField\" or rl is \"AXTextArea\" then\n"));
    EXPECT_EQ(ACCESSIBILITY_PANE_URL,
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

// Each row is one rule of classify_script_failure. The refusal check comes first and wins even at
// status 0. It matches the refusal number, or the full refusal phrase in any case, but not "not
// allowed" alone. A success with noise on the error output gives no failure at all.
TEST(ClassifyScriptFailure, RulesInOrder) {
    struct Case {
        const char* name;
        ScriptRun run;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"refusal number, status 1",
         finished(1, "", "execution error: System Events got an error: osascript is not allowed assistive access. (-25211)\n"),
         "accessibility_denied"},
        {"refusal number, status 0", finished(0, "text\n", "(-25211)"), "accessibility_denied"},
        {"refusal words in capitals", finished(1, "", "OSASCRIPT IS NOT ALLOWED ASSISTIVE ACCESS."), "accessibility_denied"},
        {"short words are not enough", finished(1, "", "not allowed\n"), "osascript_error:not allowed"},
        {"empty error output", finished(1, "", ""), "osascript_error:"},
        {"error trimmed", finished(2, "", " \t0:5: syntax error (-2741)\u3000\n"), "osascript_error:0:5: syntax error (-2741)"},
        {"invalid bytes decoded", finished(1, "", "bad \xFF"), QString("osascript_error:bad ") + QChar(0xFFFD)},
        {"success with noise", finished(0, "ok\n", "warning: something\n"), std::nullopt},
    };
    // Streaming the row name onto each expectation names the failing row, because the loop alone
    // would report only the same line for every row.
    for (const Case& c : cases) {
        EXPECT_EQ(classify_script_failure(c.run), c.expected) << c.name;
    }
}

// Only a refusal on the error output, or a failed launch, gives false. A script's own error, such
// as the -1728 row, still counts as true, and status plays no part. The phrase row shows that this
// check accepts wording which classify_script_failure treats as a plain error.
TEST(CheckAccessibility, LooksOnlyAtTheErrorOutput) {
    struct Case {
        const char* name;
        ScriptRun run;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"works", finished(0, "Finder\n", ""), true},
        {"other failure", finished(1, "", "execution error: something else (-1728)"), true},
        {"refusal number", finished(1, "", "(-25211)"), false},
        {"words, any case", finished(0, "", "osascript is Not Allowed to send keystrokes"), false},
        {"no launch", ScriptRun::launch_failed("No such file or directory"), false},
    };
    for (const Case& c : cases) {
        // A fresh fake for each row, so the recorded script list holds only this row's calls.
        FakeScriptRunner scripts;
        scripts.answer(FRONTMOST_APP_SCRIPT, c.run);
        EXPECT_EQ(check_accessibility(scripts), c.expected) << c.name;
        // The check runs exactly one script, the frontmost-app query, once.
        EXPECT_EQ(scripts.scripts(), std::vector<QString>{FRONTMOST_APP_SCRIPT}) << c.name;
    }
}

// The query output is trimmed, including "\r\n", and compared as a whole name without regard to
// case. A longer name fails, and a non-ASCII look-alike letter fails. A nonzero status or a failed
// launch gives false even when the output names the app.
TEST(InflowwIsFrontmost, SevenAsciiLettersInAnyCase) {
    struct Case {
        const char* name;
        ScriptRun run;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"exact", finished(0, "Infloww\n", ""), true},
        {"capitals and spaces", finished(0, "  INFLOWW \r\n", ""), true},
        {"longer name", finished(0, "Infloww Helper\n", ""), false},
        {"other app", finished(0, "Safari\n", ""), false},
        {"dotless i", finished(0, "\xC4\xB1nfloww\n", ""), false},
        {"error status", finished(1, "Infloww\n", ""), false},
        {"no launch", ScriptRun::launch_failed("gone"), false},
    };
    for (const Case& c : cases) {
        FakeScriptRunner scripts;
        scripts.answer(FRONTMOST_APP_SCRIPT, c.run);
        EXPECT_EQ(infloww_is_frontmost(scripts), c.expected) << c.name;
    }
}

// The plain reader returns trimmed output with inner newlines kept, and an empty string on
// failure. The "refused with status 0" row shows that it still returns the output when the status
// is 0, while the strict reader reports the refusal. A script error drops any partial output, and
// a launch failure carries the launch message after "osascript_launch_fail:".
TEST(ReadInflowwChatText, PlainAndStrict) {
    struct Case {
        const char* name;
        ScriptRun run;
        QString plain;
        bool strict_ok;
        QString strict;
    };
    const std::vector<Case> cases = {
        {"text", finished(0, "\n hi there\nhow are you \n\n", ""), "hi there\nhow are you", true, "hi there\nhow are you"},
        {"not running", finished(0, "\n", ""), "", true, ""},
        {"refused", finished(1, "", "not allowed assistive access (-25211)"), "", false, "accessibility_denied"},
        {"refused with status 0", finished(0, "stale\n", "(-25211)"), "stale", false, "accessibility_denied"},
        {"script error", finished(1, "partial", " boom \n"), "", false, "osascript_error:boom"},
        {"no launch", ScriptRun::launch_failed("No such file or directory"), "", false,
         "osascript_launch_fail:No such file or directory"},
    };
    for (const Case& c : cases) {
        FakeScriptRunner scripts;
        scripts.answer(CHAT_DUMP_SCRIPT, c.run);
        EXPECT_EQ(read_infloww_chat_text(scripts), c.plain) << c.name;
        // Success and failure land in the same QString column, so one comparison checks either
        // branch.
        const Result<QString> strict = read_infloww_chat_text_result(scripts);
        EXPECT_EQ(strict.is_ok(), c.strict_ok) << c.name;
        EXPECT_EQ(strict.is_ok() ? strict.value() : strict.error(), c.strict) << c.name;
    }
}

// Dump failures are reported first, and the frontmost query never runs for them. An empty
// snapshot, whether "\n" or "", then asks the frontmost query: app in front gives
// infloww_empty_snapshot, while behind or a failed query gives infloww_not_frontmost. With text
// present, the query is skipped. The exclusion callback runs once, and label lines such as "send"
// or "Send" are skipped along with the excluded reply, leaving "hey you there".
TEST(ReadInflowwFanLine, ErrorsInOrderAndTheLine) {
    struct Case {
        const char* name;
        ScriptRun dump;
        std::optional<ScriptRun> frontmost;  // nothing: the query must not run
        QString expected;
        int exclusion_copies;  // taken only once the snapshot holds text
    };
    const std::vector<Case> cases = {
        {"refused", finished(1, "", "(-25211)"), std::nullopt, "accessibility_denied", 0},
        {"no launch", ScriptRun::launch_failed("gone"), std::nullopt, "osascript_launch_fail:gone", 0},
        {"script error", finished(1, "", "boom"), std::nullopt, "osascript_error:boom", 0},
        {"empty, in front", finished(0, "\n", ""), finished(0, "Infloww\n", ""), "infloww_empty_snapshot", 0},
        {"empty, behind", finished(0, "", ""), finished(0, "Finder\n", ""), "infloww_not_frontmost", 0},
        {"empty, query fails", finished(0, "", ""), finished(1, "", "(-25211)"), "infloww_not_frontmost", 0},
        {"labels only", finished(0, "Online Fans\nsend\n", ""), std::nullopt, "infloww_no_fan_line", 1},
        {"a line, in the background", finished(0, "hey you there\nmy reply here\nSend\n", ""), std::nullopt,
         "hey you there", 1},
    };
    for (const Case& c : cases) {
        FakeScriptRunner scripts;
        scripts.answer(CHAT_DUMP_SCRIPT, c.dump);
        // A frontmost answer is registered even for rows where the query must not run, so an
        // unwanted call would still succeed and then show up in the script list checked below.
        scripts.answer(FRONTMOST_APP_SCRIPT, c.frontmost.value_or(finished(0, "Infloww\n", "")));
        int exclusion_copies = 0;
        // The counter shows that the exclusion set is fetched only after the dump yields text, and
        // only once.
        const Result<QString> line = read_infloww_fan_line(scripts, [&] {
            ++exclusion_copies;
            return QStringList{"my reply here"};
        });
        EXPECT_EQ(line.is_ok() ? line.value() : line.error(), c.expected) << c.name;
        // The dump always runs first, and the frontmost query follows only for rows that supply an
        // answer for it.
        std::vector<QString> expected_scripts{CHAT_DUMP_SCRIPT};
        if (c.frontmost) {
            expected_scripts.push_back(FRONTMOST_APP_SCRIPT);
        }
        EXPECT_EQ(scripts.scripts(), expected_scripts) << c.name;
        EXPECT_EQ(exclusion_copies, c.exclusion_copies) << c.name;
    }
}

}  // namespace
}  // namespace pb
