// The script runner and the readers against real child processes: small shell scripts
// standing in for osascript, and tools/fake-infloww (first on PATH, set by CTest).
#include "bridge/accessibility.h"
#include "bridge/capture_paste.h"
#include "bridge/chat_reader.h"
#include "bridge/opener.h"
#include "bridge/script_runner.h"
#include "bridge/spare_osascript_runner.h"
#include "common/testing/fake_clock.h"
#include "common/testing/scoped_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

#include <signal.h>

namespace pb {
namespace {

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

using testing::ScopedEnv;

// A folder holding executable shell scripts, put alone on PATH.
class ScriptFolder {
public:
    void add(const QString& name, const QByteArray& body) {
        const QString path = dir_.filePath(name);
        write_file(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

TEST(RunOsascript, PassesTheScriptAloneAndCapturesBothStreams) {
    ScriptFolder bin;
    // Prints its arguments, then whatever stdin holds: with stdin closed cat ends at once
    // instead of waiting. PATH holds only this folder, hence the absolute paths.
    bin.add("osascript", "printf '%s|' \"$#\" \"$1\" \"$2\"; /bin/cat; printf 'err\\0bytes' >&2; exit 3\n");
    ScopedEnv path("PATH", bin.path().toUtf8());
    const QString script = "tell application \"System Events\"\n  say \"hi\" -- $HOME `x`\nend tell";
    const ScriptRun run = run_osascript(script);
    ASSERT_TRUE(run.launched) << run.launch_error.toStdString();
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(run.stdout_bytes, "2|-e|" + script.toUtf8() + "|");
    EXPECT_EQ(run.stderr_bytes, QByteArray("err\0bytes", 9));
}

TEST(RunOsascript, LaunchFailureCarriesTheReason) {
    QTemporaryDir empty;
    ScopedEnv path("PATH", empty.path().toUtf8());
    const ScriptRun run = run_osascript(FRONTMOST_APP_SCRIPT);
    EXPECT_FALSE(run.launched);
    EXPECT_FALSE(run.launch_error.isEmpty());
    OsascriptRunner scripts;
    const Result<QString> strict = read_infloww_chat_text_result(scripts);
    ASSERT_FALSE(strict.is_ok());
    EXPECT_EQ(strict.error(), "osascript_launch_fail:" + run.launch_error);
    EXPECT_EQ(read_infloww_chat_text(scripts), "");
    EXPECT_FALSE(check_accessibility(scripts));
}

TEST(RunOsascript, ChildKilledBySignalIsAFailure) {
    ScriptFolder bin;
    bin.add("osascript", "printf partial; kill -9 $$\n");
    ScopedEnv path("PATH", bin.path().toUtf8());
    const ScriptRun run = run_osascript(FRONTMOST_APP_SCRIPT);
    ASSERT_TRUE(run.launched);
    EXPECT_NE(run.exit_status, 0);
    EXPECT_EQ(run.stdout_bytes, "partial");
    EXPECT_EQ(classify_script_failure(run), "osascript_error:osascript ended abnormally (killed by a signal)");
}

// Waits, within a generous bound, for something another process does.
bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10'000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

// The pid a spare wrote once it started, after its earlier one's.
qint64 written_pid(const QString& path, qint64 earlier) {
    qint64 pid = 0;
    eventually([&] {
        const QByteArray text = read_file(path);
        pid = text.endsWith('\n') ? text.trimmed().toLongLong() : 0;
        return pid != 0 && pid != earlier;
    });
    return pid;
}

// Gone, or dead and waiting to be reaped.
bool ended(qint64 pid) {
    const QByteArray stat = read_file(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat == "<absent>" || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// A waiting osascript that notes its pid, then acts on its input: it prints how many
// arguments it got and its input back, says something on stderr and exits 3.
class SpareOsascript : public ::testing::Test {
protected:
    void SetUp() override {
        bin_.add("osascript", "echo $$ > \"$0.pid\"; printf '%s|' \"$#\"; /bin/cat; printf err >&2; exit 3\n");
        path_ = std::make_unique<ScopedEnv>("PATH", bin_.path().toUtf8());
        scripts_.prepare();
        first_ = written_pid(bin_.file("osascript.pid"), 0);
        ASSERT_NE(first_, 0);
    }

    ScriptFolder bin_;
    std::unique_ptr<ScopedEnv> path_;
    SpareOsascriptRunner scripts_;
    qint64 first_ = 0;
};

TEST_F(SpareOsascript, RunsTheScriptOnAnOsascriptStartedBeforeAndStartsTheNext) {
    {
        // No osascript can start now: a run that works used the one started before.
        QTemporaryDir empty;
        ScopedEnv no_path("PATH", empty.path().toUtf8());
        const QString script = "tell application \"System Events\"\n  say \"hi\" -- $HOME `x`\nend tell";
        const ScriptRun run = scripts_.run(script);
        ASSERT_TRUE(run.launched) << run.launch_error.toStdString();
        EXPECT_EQ(run.exit_status, 3);
        EXPECT_EQ(run.stdout_bytes, "0|" + script.toUtf8());
        EXPECT_EQ(run.stderr_bytes, "err");
        // ...and the next one, started right after it, could not be.
        EXPECT_FALSE(scripts_.run(FRONTMOST_APP_SCRIPT).launched);
    }
    // A spare that could not start is tried again at the next run.
    EXPECT_EQ(scripts_.run("again").stdout_bytes, "0|again");
}

TEST_F(SpareOsascript, ASpareThatDiedWhileWaitingIsReplaced) {
    ASSERT_EQ(::kill(static_cast<pid_t>(first_), SIGKILL), 0);
    ASSERT_TRUE(eventually([this] { return ended(first_); }));

    const ScriptRun run = scripts_.run("after the death");
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(run.stdout_bytes, "0|after the death");
    EXPECT_NE(written_pid(bin_.file("osascript.pid"), first_), 0);
}

TEST(SpareChildProcess, AHungSpareIsStoppedAtTheLimitAndReplaced) {
    ScriptFolder bin;
    // The first one never reads its input; the later ones answer at once.
    bin.add("spare", "if [ ! -e \"$0.hung\" ]; then : > \"$0.hung\"; exec /bin/sleep 60; fi; exec /bin/cat\n");
    SpareChildProcess spare(bin.file("spare"), {});
    spare.prepare();
    const ScriptRun hung = spare.run("lost", std::chrono::milliseconds(300));
    ASSERT_TRUE(hung.launched);
    EXPECT_EQ(hung.exit_status, 124);
    EXPECT_EQ(classify_script_failure(hung), "osascript_error:" + bin.file("spare") +
                                                 " did not finish within 300 ms and was stopped");
    const ScriptRun next = spare.run("answered", std::chrono::milliseconds(10'000));
    EXPECT_EQ(next.exit_status, 0);
    EXPECT_EQ(next.stdout_bytes, "answered");
}

TEST(SpareChildProcess, TheWaitingSpareEndsWithItsOwner) {
    ScriptFolder bin;
    bin.add("spare", "echo $$ > \"$0.pid\"; exec /bin/cat\n");
    qint64 pid = 0;
    {
        SpareChildProcess spare(bin.file("spare"), {});
        spare.prepare();
        pid = written_pid(bin.file("spare.pid"), 0);
        ASSERT_NE(pid, 0);
        EXPECT_FALSE(ended(pid));
    }
    EXPECT_TRUE(ended(pid));
}

#ifndef __APPLE__
TEST(PlatformOpener, NeverStartsAnotherOpenProgram) {
    ScriptFolder bin;
    bin.add("open", "/usr/bin/touch \"$0.ran\"\n");  // Debian's open is openvt
    ScopedEnv path("PATH", bin.path().toUtf8());
    const auto opener = make_platform_opener();
    EXPECT_EQ(focus_infloww(*opener), "open failed: the macOS open program is not available on this platform");
    EXPECT_EQ(open_accessibility_settings(*opener),
              "open failed: the macOS open program is not available on this platform");
    EXPECT_FALSE(QFile::exists(bin.file("open.ran")));
}
#endif

// One fake Infloww world in a temporary folder.
class FakeInfloww : public ::testing::Test {
protected:
    void SetUp() override { state_env_ = std::make_unique<ScopedEnv>("FAKE_INFLOWW_STATE", state_.path().toUtf8()); }
    void put(const QString& name, const QByteArray& bytes) { write_file(state_.filePath(name), bytes); }
    QByteArray get(const QString& name) const { return read_file(state_.filePath(name)); }
    void reset() {
        for (const QString& name : QDir(state_.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile::remove(state_.filePath(name));
        }
    }

    QTemporaryDir state_;
    std::unique_ptr<ScopedEnv> state_env_;
    OsascriptRunner scripts_;
};

TEST_F(FakeInfloww, RunCutShortAtTheLimit) {
    put("delay_ms", "20000");
    const ScriptRun run = run_osascript(FRONTMOST_APP_SCRIPT, std::chrono::milliseconds(300));
    ASSERT_TRUE(run.launched);
    EXPECT_NE(run.exit_status, 0);
    EXPECT_EQ(classify_script_failure(run), "osascript_error:osascript did not finish within 300 ms and was stopped");
}

TEST_F(FakeInfloww, TenMegabyteDumpArrivesWhole) {
    QByteArray chat;
    while (chat.size() < 10 * 1024 * 1024) {
        chat += "5 minutes ago\nTotal Spend\n";
    }
    put("chat.txt", "are you still there babe\n" + chat);
    const ScriptRun run = run_osascript(CHAT_DUMP_SCRIPT);
    EXPECT_EQ(run.stdout_bytes.size(), chat.size() + 26);
    EXPECT_EQ(read_infloww_fan_line(scripts_, {}).value(), "are you still there babe");
}

TEST_F(FakeInfloww, ReadFanLineOutcomes) {
    struct Case {
        const char* name;
        std::map<QString, QByteArray> files;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"refused", {{"accessibility", "denied"}, {"chat.txt", "hey you there\n"}}, "accessibility_denied"},
        {"not running", {{"frontmost", "Finder"}}, "infloww_not_frontmost"},
        {"no text, behind", {{"frontmost", "Safari"}, {"chat.txt", ""}}, "infloww_not_frontmost"},
        {"no text, in front", {{"frontmost", "Infloww"}, {"chat.txt", ""}}, "infloww_empty_snapshot"},
        {"labels only", {{"frontmost", "Infloww"}, {"chat.txt", "Online Fans\nSend\n"}}, "infloww_no_fan_line"},
        {"in the background", {{"frontmost", "Finder"}, {"chat.txt", "hey you there\r\nmy reply here\r\n"}},
         "hey you there"},
        {"dump fails", {{"chat.txt", "x"}, {"dump_exit_status", "1"}, {"dump_stderr", "boom\n"}},
         "osascript_error:boom"},
    };
    for (const Case& c : cases) {
        reset();
        for (const auto& [name, bytes] : c.files) {
            put(name, bytes);
        }
        const Result<QString> line = read_infloww_fan_line(scripts_, [] { return QStringList{"my reply here"}; });
        EXPECT_EQ(line.is_ok() ? line.value() : line.error(), c.expected) << c.name;
    }
}

TEST_F(FakeInfloww, AccessibilityAndFrontmost) {
    put("frontmost", "Infloww");
    EXPECT_TRUE(check_accessibility(scripts_));
    EXPECT_TRUE(infloww_is_frontmost(scripts_));
    put("accessibility", "denied");
    EXPECT_FALSE(check_accessibility(scripts_));
    EXPECT_FALSE(infloww_is_frontmost(scripts_));
}

// The clipboard file of the fake's state folder, as the shell would see it.
class FileClipboardApp final : public AppHandle {
public:
    explicit FileClipboardApp(QString path) : path_(std::move(path)) {}

    std::optional<QString> read_clipboard_text() override {
        std::lock_guard lock(mutex_);
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? std::optional<QString>(QString::fromUtf8(file.readAll())) : std::nullopt;
    }
    std::optional<QString> write_clipboard_text(const QString& text) override {
        std::lock_guard lock(mutex_);
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return file.errorString();
        }
        file.write(text.toUtf8());
        return std::nullopt;
    }
    void emit_all(const QString&, const QJsonValue&) override {}
    void emit_to(const QString&, const QString&, const QJsonValue&) override {}
    void show_panel(const QString&, const QString&) override {}
    void hide_panel() override {}
    void show_settings() override {}
    std::optional<bool> panel_visible() override { return std::nullopt; }
    void show_send_countdown(std::optional<int>) override {}
    void exit(int) override {}

private:
    QString path_;
    std::mutex mutex_;
};

TEST_F(FakeInfloww, PasteAndSendReachesTheChat) {
    put("frontmost", "Finder");
    put("chat.txt", "hey you there\n");
    put("composer.txt", "half-typed draft");
    put("clipboard.txt", "my own notes");
    const auto app = std::make_shared<FileClipboardApp>(state_.filePath("clipboard.txt"));
    const auto clock = std::make_shared<testing::FakeClock>();

    const PasteOutcome outcome = paste_text(*app, scripts_, *clock, {"sure, sending it now", true, "Infloww", true});
    EXPECT_EQ(outcome.error, std::nullopt);
    ASSERT_TRUE(outcome.restore);
    restore_clipboard(*app, *clock, *outcome.restore);

    EXPECT_EQ(get("keys.log"), "activate Infloww\ncmd+a\ndelete\ncmd+v\nreturn\n");
    EXPECT_EQ(get("chat.txt"), "hey you there\nsure, sending it now\n");
    EXPECT_EQ(get("composer.txt"), "");
    EXPECT_EQ(get("clipboard.txt"), "my own notes");
}

TEST_F(FakeInfloww, FailedPasteScriptGivesItsErrorAndTheClipboardBack) {
    put("frontmost", "Infloww");
    put("clipboard.txt", "my own notes");
    put("paste_exit_status", "1");
    put("paste_stderr", "execution error: System Events got an error: Can’t get process. (-1728)\n");
    const auto app = std::make_shared<FileClipboardApp>(state_.filePath("clipboard.txt"));
    testing::FakeClock clock;
    EXPECT_EQ(paste_text(*app, scripts_, clock, {"reply", false, std::nullopt, false}).error,
              QString::fromUtf8("execution error: System Events got an error: Can’t get process. (-1728)"));
    EXPECT_EQ(get("clipboard.txt"), "my own notes");
    EXPECT_EQ(get("keys.log"), "<absent>");
}

TEST_F(FakeInfloww, CaptureCopiesTheSelection) {
    put("clipboard.txt", "older");
    put("selection.txt", "what the fan wrote");
    FileClipboardApp app(state_.filePath("clipboard.txt"));
    testing::FakeClock clock;
    EXPECT_EQ(capture_selection(app, scripts_, clock), "what the fan wrote");
    EXPECT_EQ(get("keys.log"), "cmd+c\n");
}

TEST_F(FakeInfloww, SpareCopiesTheSelectionOfTheMomentItRuns) {
    SpareOsascriptRunner spare;
    spare.prepare();
    put("clipboard.txt", "older");
    FileClipboardApp app(state_.filePath("clipboard.txt"));
    testing::FakeClock clock;
    for (const QString selection : {"what the fan wrote", "and then this"}) {
        put("selection.txt", selection.toUtf8());
        EXPECT_EQ(capture_selection(app, spare, clock), selection);
    }
    EXPECT_EQ(get("keys.log"), "cmd+c\ncmd+c\n");
}

TEST_F(FakeInfloww, AnEmptyScriptOnStandardInputDoesNothing) {
    // What a waiting stand-in reads when the program that started it ends.
    put("frontmost", "Infloww");
    SpareChildProcess spare(QStringLiteral("osascript"), {});
    const ScriptRun run = spare.run({}, std::chrono::milliseconds(10'000));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.stdout_bytes + run.stderr_bytes, "");
    EXPECT_EQ(get("keys.log"), "<absent>");
}

}  // namespace
}  // namespace pb
