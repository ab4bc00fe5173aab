// The chat commands against the stand-in osascript (tools/fake-infloww), run as a real
// child process; CTest puts its folder first on PATH.
#include "commands/dispatcher.h"

#include "common/testing/fake_app_handle.h"
#include "common/testing/fake_clock.h"
#include "common/testing/scoped_env.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

namespace pb {
namespace {

using testing::ScopedEnv;

// One run of a chat command against the osascript found on PATH: files to place in the state
// folder, replies noted beforehand, how the environment is changed, and the expected outcome.
struct Case {
    const char* name;
    const char* command;
    std::map<QString, QByteArray> state_files;
    QStringList noted_replies;
    // normal keeps PATH and the state folder; no_osascript_on_path swaps PATH for an empty folder;
    // missing_state_folder points the state variable at a folder that does not exist.
    enum class Env { normal, no_osascript_on_path, missing_state_folder } env = Env::normal;
    bool ok;
    QString expected;  // the value, the error, or (for detail errors) the error's prefix
    // When true, the answer must start with expected and be strictly longer, so an error with only
    // its code and no detail fails.
    bool prefix_only = false;
};

// Keeps CTest's names readable: the case's name instead of its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FanLineProcessTest : public ::testing::TestWithParam<Case> {};

TEST_P(FanLineProcessTest, AnswersThroughTheStandInOsascript) {
    const Case& c = GetParam();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("osascript")).isEmpty())
        << "the stand-in osascript is not on PATH; run this test through ctest";

    // state receives the case's files; empty_bin stays empty so it can serve as a PATH with no
    // executables.
    QTemporaryDir state;
    QTemporaryDir empty_bin;
    ASSERT_TRUE(state.isValid() && empty_bin.isValid());
    for (const auto& [file, bytes] : c.state_files) {
        QFile out(state.filePath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // The subfolder "gone" is never created, so the child process is pointed at a missing folder.
    const QString state_path =
        c.env == Case::Env::missing_state_folder ? state.filePath(QStringLiteral("gone")) : state.path();
    const ScopedEnv state_env("FAKE_INFLOWW_STATE", QFile::encodeName(state_path));
    // Only the launch-failure case replaces PATH; the rest keep the inherited PATH, which the
    // assertion above requires to contain osascript.
    const ScopedEnv path_env("PATH", c.env == Case::Env::no_osascript_on_path ? QFile::encodeName(empty_bin.path())
                                                                             : qgetenv("PATH"));

    auto app = std::make_shared<testing::FakeAppHandle>();
    auto live = std::make_shared<LiveState>();
    // Replies noted here are skipped when the fan line is picked.
    for (const QString& reply : c.noted_replies) {
        live->note_self_reply(reply);
    }
    // A real OsascriptRunner launches a child process; the clock and countdown are in-memory.
    const Dispatcher dispatcher(
        CoreContext{app, live, std::make_shared<OsascriptRunner>(), nullptr, std::make_shared<testing::FakeClock>(),
                    std::make_shared<SendCountdown>()});

    const CommandAnswer answer = dispatcher.dispatch(QString::fromUtf8(c.command), {});
    ASSERT_EQ(answer.ok, c.ok) << answer.error.toStdString();
    // Successful answers are compared as strings: the suggestion command's null value gives an
    // empty toString(), which is why its expected value is "".
    const QString actual = c.ok ? answer.value.toString() : answer.error;
    if (c.prefix_only) {
        EXPECT_TRUE(actual.startsWith(c.expected) && actual.size() > c.expected.size()) << actual.toStdString();
    } else {
        EXPECT_EQ(actual, c.expected);
    }
    // Only a successful suggestion opens the panel, with the line before the noted "lol ok see
    // you" as its selection; every other case must open nothing.
    if (QString::fromUtf8(c.command) == QStringLiteral("suggest_for_current_infloww") && c.ok) {
        ASSERT_EQ(app->panel_opens().size(), 1u);
        EXPECT_EQ(app->panel_opens().front().selection, QStringLiteral("hello? are you there"));
        EXPECT_EQ(app->panel_opens().front().source, QStringLiteral("infloww-manual"));
    } else {
        EXPECT_TRUE(app->panel_opens().empty());
    }
}

// CRLF-terminated dump. With nothing noted the fan-line read yields "lol ok see you", so the
// closing "5 minutes ago" line is not taken; noting that reply yields "hello? are you there".
const QByteArray kChat = "Online Fans\r\nhello? are you there\r\nTotal Spend\r\nlol ok see you\r\n5 minutes ago\r\n";

// Parameter names come from Case::name, so each must be unique and made only of letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Commands, FanLineProcessTest,
    ::testing::Values(
        Case{"denied", "read_infloww_fan_line", {{"accessibility", "denied"}, {"chat.txt", kChat}}, {},
             Case::Env::normal, false, "accessibility_denied"},
        Case{"launch_fail", "read_infloww_fan_line", {{"chat.txt", kChat}}, {}, Case::Env::no_osascript_on_path,
             false, "osascript_launch_fail:", true},
        Case{"script_error", "read_infloww_fan_line", {}, {}, Case::Env::missing_state_folder, false,
             "osascript_error:", true},
        Case{"empty_snapshot", "read_infloww_fan_line", {{"frontmost", "Infloww"}}, {}, Case::Env::normal, false,
             "infloww_empty_snapshot"},
        Case{"not_frontmost", "read_infloww_fan_line", {{"frontmost", "Safari"}}, {}, Case::Env::normal, false,
             "infloww_not_frontmost"},
        Case{"no_fan_line", "read_infloww_fan_line", {{"chat.txt", "Online Fans\nTotal Spend\nhello\n10 : 45\n"}},
             {}, Case::Env::normal, false, "infloww_no_fan_line"},
        Case{"line_from_background_window", "read_infloww_fan_line",
             {{"frontmost", "Safari"}, {"chat.txt", kChat}}, {}, Case::Env::normal, true, "lol ok see you"},
        Case{"noted_reply_skipped", "read_infloww_fan_line", {{"chat.txt", kChat}}, {"lol ok see you"},
             Case::Env::normal, true, "hello? are you there"},
        Case{"suggest_opens_panel", "suggest_for_current_infloww", {{"chat.txt", kChat}}, {"lol ok see you"},
             Case::Env::normal, true, ""},
        Case{"suggest_passes_errors", "suggest_for_current_infloww", {{"frontmost", "Infloww"}}, {},
             Case::Env::normal, false, "infloww_empty_snapshot"},
        Case{"probe_whole_dump", "probe_infloww", {{"chat.txt", "  Online\nhey there\n\n"}}, {}, Case::Env::normal,
             true, "Online\nhey there"},
        Case{"probe_denied_is_empty", "probe_infloww", {{"accessibility", "denied"}, {"chat.txt", kChat}}, {},
             Case::Env::normal, true, ""}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pb
