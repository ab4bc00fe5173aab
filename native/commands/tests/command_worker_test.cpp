/*
 * Exercises CommandWorker with a real Dispatcher and command table over a fake app, script runner
 * and clock. Rig records each delivered answer with the clipboard at delivery and the delivering
 * thread. Its deliver callable runs work inline, so worker answers are recorded on the worker
 * thread. Gate parks the worker inside one script so tests can queue work behind it and check the
 * order things happen in.
 */
#include "commands/command_worker.h"

#include "bridge/capture_paste.h"
#include "bridge/testing/fake_script_runner.h"
#include "common/testing/fake_app_handle.h"
#include "common/testing/fake_clock.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pb {
namespace {

using testing::FakeAppHandle;
using testing::FakeClock;
using testing::FakeScriptRunner;

// Text that is not valid JSON gives an empty object.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

// What reached the page, in order: each answer with the clipboard as it stood when the
// answer was delivered, and the thread it was delivered from.
struct Delivered {
    QString command;
    CommandAnswer answer;
    std::optional<QString> clipboard;
    std::thread::id thread;
};

class Rig {
public:
    // dispatcher is declared before worker, so it is built first and destroyed last, and the
    // worker thread is joined while the dispatcher still exists. The opener is null because none
    // of the commands run here reach it.
    Rig()
        : dispatcher(CoreContext{app, live, scripts, nullptr, clock, countdown}),
          worker(dispatcher, [](std::function<void()> work) { work(); }) {}

    void run(const QString& name, const char* args = "{}") {
        worker.run(name, json(args), [this, name](const CommandAnswer& answer) {
            std::lock_guard lock(mutex_);
            // The clipboard is read at delivery time, so for a paste it shows the state before its
            // follow_up restore.
            delivered_.push_back({name, answer, app->clipboard(), std::this_thread::get_id()});
            changed_.notify_all();
        });
    }

    std::vector<Delivered> wait_for_answers(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The five-second cap turns a hang into a failed size assertion instead of a blocked test.
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return delivered_.size() >= count; });
        return delivered_;
    }

    std::shared_ptr<FakeAppHandle> app = std::make_shared<FakeAppHandle>();
    std::shared_ptr<LiveState> live = std::make_shared<LiveState>();
    std::shared_ptr<FakeScriptRunner> scripts = std::make_shared<FakeScriptRunner>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<SendCountdown> countdown = std::make_shared<SendCountdown>();
    Dispatcher dispatcher;
    CommandWorker worker;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Delivered> delivered_;
};

// Holds the worker inside a script until released, so a test can queue work behind it.
class Gate {
public:
    // Each promise can be set only once, so a Gate holds a single call.
    ScriptRun hold(const QString&) {
        entered_.set_value();
        released_.get_future().wait();
        return ScriptRun::finished(0, {}, {});
    }
    void wait_until_held() { entered_.get_future().wait(); }
    void release() { released_.set_value(); }

private:
    std::promise<void> entered_;
    std::promise<void> released_;
};

// Trace: the clipboard holds the user's text, then the paste writes "our reply" and parks in the
// keystroke while the capture is queued. After release, the paste answer is delivered with "our
// reply". The follow_up then restores the user's text before the capture runs.
TEST(CommandWorker, APasteAnswersBeforeItsRestoreAndACaptureQueuedBehindItSeesTheUserText) {
    Rig rig;
    rig.app->set_clipboard("the user's own text");
    Gate gate;
    rig.scripts->on(PASTE_KEYSTROKE_SCRIPT, [&](const QString& script) { return gate.hold(script); });

    rig.run("paste_text", R"({"text": "our reply", "alsoSend": false})");
    gate.wait_until_held();
    // A hotkey pressed while the paste runs: no selection, so the capture falls back to
    // the clipboard, which must be the user's text again by the time it reads it.
    rig.run("capture_selection");
    gate.release();

    const std::vector<Delivered> answers = rig.wait_for_answers(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].command, "paste_text");
    EXPECT_TRUE(answers[0].answer.ok);
    EXPECT_EQ(answers[0].clipboard, "our reply");  // answered before the restore
    EXPECT_EQ(answers[1].command, "capture_selection");
    EXPECT_EQ(answers[1].answer.value, "the user's own text");
    EXPECT_EQ(rig.app->clipboard(), "the user's own text");
}

// The write order "first", "mine", "second", "mine" shows that each restore finishes before the
// next paste writes. That is why the second paste saves "mine" and not "first".
TEST(CommandWorker, ASecondPasteInsideTheFirstRestoreWindowEndsWithTheUserText) {
    Rig rig;
    rig.app->set_clipboard("mine");
    rig.run("paste_text", R"({"text": "first", "alsoSend": true})");
    rig.run("paste_text", R"({"text": "second", "alsoSend": true})");

    rig.run("capture_selection");  // queued behind both restores
    ASSERT_EQ(rig.wait_for_answers(3).size(), 3u);
    EXPECT_EQ(rig.app->clipboard_writes(), (std::vector<QString>{"first", "mine", "second", "mine"}));
    EXPECT_EQ(rig.app->clipboard(), "mine");
}

TEST(CommandWorker, StateCommandsAnswerAtOnceWhileAPasteRuns) {
    Rig rig;
    Gate gate;
    rig.scripts->on(PASTE_KEYSTROKE_SCRIPT, [&](const QString& script) { return gate.hold(script); });
    rig.run("paste_text", R"({"text": "reply", "alsoSend": false})");
    gate.wait_until_held();

    // get_live_mode ignores the undeclared "text" key, note_self_reply uses it, and the unknown
    // name is answered at once because runs_on_worker is false for it.
    for (const char* name : {"get_live_mode", "note_self_reply", "nope"}) {
        rig.run(name, R"({"text": "hi"})");
    }
    const std::vector<Delivered> at_once = rig.wait_for_answers(3);
    ASSERT_EQ(at_once.size(), 3u);
    for (const Delivered& d : at_once) {
        EXPECT_EQ(d.thread, std::this_thread::get_id()) << d.command.toStdString();
    }
    EXPECT_EQ(at_once[2].answer.error, "unknown command: nope");

    gate.release();
    const std::vector<Delivered> all = rig.wait_for_answers(4);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].command, "paste_text");
    // The paste answer alone comes from the worker thread.
    EXPECT_NE(all[3].thread, std::this_thread::get_id());
}

TEST(CommandWorker, CancelSendAnswersAtOnceAndStopsTheReturnOfACountingDownPaste) {
    Rig rig;
    std::promise<void> counting;
    std::promise<void> cancelled;
    std::shared_future<void> cancelled_done = cancelled.get_future().share();
    // first is touched only inside the sleep hook, which runs on the worker.
    bool first = true;
    rig.clock->set_sleep_hook([&](std::chrono::milliseconds d) {
        // Blocking here holds the countdown until the test has sent its cancel.
        if (d.count() == 50 && first) {  // the countdown's first look for a cancel
            first = false;
            counting.set_value();
            cancelled_done.wait();
        }
    });
    rig.run("paste_text", R"({"text": "reply", "alsoSend": true, "sendDelayMs": 2000})");
    counting.get_future().wait();
    rig.run("cancel_send");
    cancelled.set_value();

    const std::vector<Delivered> answers = rig.wait_for_answers(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].command, "cancel_send");
    EXPECT_EQ(answers[0].answer.value, true);
    EXPECT_EQ(answers[1].answer.value, "cancelled");
    // Only the paste keystroke ran, so no Return was sent. The countdown was shown at 2 and then
    // cleared.
    EXPECT_EQ(rig.scripts->scripts(), std::vector<QString>{PASTE_KEYSTROKE_SCRIPT});
    EXPECT_EQ(rig.app->countdown_shown(), (std::vector<std::optional<int>>{2, std::nullopt}));
}

TEST(CommandWorker, AThrowingBodyBecomesItsErrorAndTheWorkerGoesOn) {
    Rig rig;
    rig.scripts->on(COPY_KEYSTROKE_SCRIPT, [](const QString&) -> ScriptRun { throw std::runtime_error("boom"); });
    rig.run("capture_selection");
    // This job has no reply: its exception is caught in loop and logged, so only two answers
    // arrive, and the later probe shows the thread survived.
    rig.worker.post([] { throw std::runtime_error("a routine failed"); });
    rig.run("probe_infloww");

    const std::vector<Delivered> answers = rig.wait_for_answers(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].answer.ok);
    // The script's throw escapes the body and is caught inside run's job, then worded as "name
    // failed: message".
    EXPECT_EQ(answers[0].answer.error, "capture_selection failed: boom");
    EXPECT_EQ(answers[1].command, "probe_infloww");
}

}  // namespace
}  // namespace pb
