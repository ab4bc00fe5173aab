// parleybird-cli as a user runs it, against the stand-in osascript.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// One CLI run: the files to create in a fresh state folder, the bytes fed to stdin, and the exact
// exit code, stdout and stderr expected.
struct Case {
    const char* name;
    QStringList arguments;
    std::map<QString, QByteArray> state;
    QByteArray input;
    int exit_code;
    QByteArray out;
    QByteArray err;
};

TEST(ParleybirdCli, Commands) {
    // Includes a CRLF line; probe must echo the text byte for byte, ending in one newline.
    const QByteArray chat = "Online Fans\nhey are you there?\nok\r\nmy last reply here\n";
    // With the last reply excluded, pick skips ok and returns the question. Lines such as Home and
    // Send are passed over. A refused probe still exits 0 with no output, and the invalid byte
    // comes out as the replacement character.
    const std::vector<Case> cases = {
        {"probe", {"probe"}, {{"chat.txt", chat}}, "", 0, "Online Fans\nhey are you there?\nok\r\nmy last reply here\n", ""},
        {"probe, refused", {"probe"}, {{"accessibility", "denied"}, {"chat.txt", chat}}, "", 0, "", ""},
        {"fan-line", {"fan-line"}, {{"chat.txt", chat}}, "", 0, "my last reply here\n", ""},
        {"fan-line, not running", {"fan-line"}, {}, "", 1, "", "infloww_not_frontmost\n"},
        {"fan-line, refused", {"fan-line"}, {{"accessibility", "denied"}}, "", 1, "", "accessibility_denied\n"},
        {"pick from stdin", {"pick"}, {}, chat, 0, "my last reply here\n", ""},
        {"pick with exclusions", {"pick", "--exclude", "my last reply here", "--exclude", "x y", "-"}, {}, chat, 0,
         "hey are you there?\n", ""},
        {"pick from a file", {"pick", "chat.txt"}, {{"chat.txt", "hi there\nHome\n"}}, "", 0, "hi there\n", ""},
        {"pick finds nothing", {"pick"}, {}, "Send\nok\n", 1, "", ""},
        {"pick, invalid bytes", {"pick"}, {}, "caf\xC3 ok\n", 0, "caf\xEF\xBF\xBD ok\n", ""},
        {"check-accessibility", {"check-accessibility"}, {}, "", 0, "true\n", ""},
        {"check-accessibility, refused", {"check-accessibility"}, {{"accessibility", "denied"}}, "", 0, "false\n", ""},
    };
    for (const Case& c : cases) {
        // A new temporary folder per case keeps one case's files from reaching the next.
        QTemporaryDir state;
        for (const auto& [name, bytes] : c.state) {
            QFile file(state.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The state folder is passed through this variable. The working directory is set to it
        // too, so the relative chat.txt in the pick-from-a-file case resolves there.
        env.insert("FAKE_INFLOWW_STATE", state.path());
        cli.setProcessEnvironment(env);
        cli.setWorkingDirectory(state.path());
        cli.start(PARLEYBIRD_CLI, c.arguments);
        ASSERT_TRUE(cli.waitForStarted()) << c.name;
        // Closing stdin after writing lets pick see the end of input; cases that ignore stdin are
        // unaffected.
        cli.write(c.input);
        cli.closeWriteChannel();
        // Waits up to 30 seconds per run.
        ASSERT_TRUE(cli.waitForFinished(30000)) << c.name;
        EXPECT_EQ(cli.exitCode(), c.exit_code) << c.name;
        EXPECT_EQ(cli.readAllStandardOutput(), c.out) << c.name;
        EXPECT_EQ(cli.readAllStandardError(), c.err) << c.name;
    }
}

TEST(ParleybirdCli, HelpAndUsageErrors) {
    struct Usage {
        QStringList arguments;
        int exit_code;
        const char* needle;  // in stdout for help, stderr otherwise
    };
    // These runs set no state folder; each stops at an argument or file check before any script
    // would run.
    const std::vector<Usage> cases = {
        {{"--help"}, 0, "check-accessibility"},
        {{}, 2, "no command given"},
        {{"probe", "extra"}, 2, "probe takes no arguments"},
        {{"pick", "--exclude"}, 2, "--exclude needs a text"},
        {{"pick", "--bogus"}, 2, "unknown option --bogus"},
        {{"pick", "/nonexistent/chat.txt"}, 2, "cannot read /nonexistent/chat.txt"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
    };
    for (const Usage& c : cases) {
        QProcess cli;
        cli.start(PARLEYBIRD_CLI, c.arguments);
        cli.closeWriteChannel();
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), c.exit_code) << c.arguments.join(' ').toStdString();
        // Help text is searched on stdout and every error on stderr.
        const QByteArray text = c.exit_code == 0 ? cli.readAllStandardOutput() : cli.readAllStandardError();
        EXPECT_TRUE(text.contains(c.needle)) << text.toStdString();
    }
    // A separate help run checks that each command's usage line is listed.
    QProcess help;
    help.start(PARLEYBIRD_CLI, {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QByteArray text = help.readAllStandardOutput();
    for (const char* command : {"probe", "fan-line", "pick [--exclude TEXT]... [FILE]", "check-accessibility"}) {
        EXPECT_TRUE(text.contains(command)) << command;
    }
}

}  // namespace
