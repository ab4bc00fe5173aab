#include "live/infloww_watcher.h"
#include "live/watchers.h"

#include "bridge/accessibility.h"
#include "bridge/chat_reader.h"
#include "bridge/testing/fake_script_runner.h"
#include "common/testing/fake_app_handle.h"
#include "common/testing/fake_clock.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <mutex>
#include <thread>

namespace pb {
namespace {

using namespace std::chrono_literals;
using testing::FakeAppHandle;
using testing::FakeClock;
using testing::FakeScriptRunner;

// Infloww as the two scripts see it: which application is in front and the window's text.
class FakeWindow {
public:
    explicit FakeWindow(FakeScriptRunner& scripts) {
        scripts.on(FRONTMOST_APP_SCRIPT, [this](const QString&) {
            std::lock_guard lock(mutex_);
            return ScriptRun::finished(0, (frontmost_ ? "Infloww\n" : "Finder\n"), {});
        });
        scripts.on(CHAT_DUMP_SCRIPT, [this](const QString&) {
            std::lock_guard lock(mutex_);
            return ScriptRun::finished(0, chat_.toUtf8() + '\n', {});
        });
    }
    void show(const QString& chat) {
        std::lock_guard lock(mutex_);
        chat_ = chat;
    }
    void set_frontmost(bool frontmost) {
        std::lock_guard lock(mutex_);
        frontmost_ = frontmost;
    }

private:
    std::mutex mutex_;
    QString chat_;
    bool frontmost_ = true;
};

TEST(NewestUnseenLine, PicksTheLastLineNewToTheWindow) {
    struct Case {
        const char* name;
        QString snapshot;
        QString previous;
        QStringList exclusions;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"first read takes the last line", "Online Fans\nhey you\nhi", "", {}, QStringLiteral("hey you")},
        {"a 3-byte greeting counts, no space or blocklist test", "older line\nhey", "", {}, QStringLiteral("hey")},
        {"interface labels count when new", "Total Spend", "", {}, QStringLiteral("Total Spend")},
        {"lines of the previous snapshot are not new", "a b c\nold one\nnew one\nold two",
         "old one\nold two", {}, QStringLiteral("new one")},
        {"previous lines compare trimmed", "  fresh line \nseen before  ", "\tseen before\r\n", {},
         QStringLiteral("fresh line")},
        {"nothing new", "same\nlines", "lines\nsame", {}, std::nullopt},
        {"the user's own reply is skipped", "what are you doing\nbrb in 5", "", {QStringLiteral("brb in 5")},
         QStringLiteral("what are you doing")},
        {"exclusions are case-sensitive", "BRB in 5", "", {QStringLiteral("brb in 5")}, QStringLiteral("BRB in 5")},
        {"2 bytes is too short", "a longer line\nok", "", {}, QStringLiteral("a longer line")},
        {"801 bytes is too long", QStringLiteral("short one\n") + QString(801, u'x'), "", {},
         QStringLiteral("short one")},
        {"800 bytes is eligible", QStringLiteral("short one\n") + QString(800, u'x'), "", {}, QString(800, u'x')},
        {"CRLF breaks", "first\r\nsecond\r\n", "first\r\n", {}, QStringLiteral("second")},
        {"blank lines only", "\n  \n\t\n", "", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(newest_unseen_line(c.snapshot, c.previous, c.exclusions), c.expected);
    }
}

class InflowwWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { live->infloww_enabled = true; }

    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            clock->sleep_for(InflowwWatcher::kTick);
            watcher.tick();
        }
    }
    std::vector<QString> sent_texts() const {
        std::vector<QString> texts;
        for (const auto& event : app->events()) {
            EXPECT_EQ(event.name, QStringLiteral("infloww://fan-message"));
            EXPECT_TRUE(event.label.isEmpty());
            texts.push_back(event.payload.toObject().value(QStringLiteral("text")).toString());
        }
        return texts;
    }

    std::shared_ptr<LiveState> live = std::make_shared<LiveState>();
    std::shared_ptr<FakeAppHandle> app = std::make_shared<FakeAppHandle>();
    std::shared_ptr<FakeScriptRunner> scripts = std::make_shared<FakeScriptRunner>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeWindow window{*scripts};
    InflowwWatcher watcher{live, app, scripts, clock};
};

TEST_F(InflowwWatcherTest, SendsANewLineOnceItHasSettledForSixSeconds) {
    window.show(QStringLiteral("Online\nhello babe"));
    ticks(1);  // detected here
    ticks(2);  // 5 s later
    EXPECT_TRUE(app->events().empty());
    ticks(1);  // 7.5 s
    EXPECT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("hello babe")});
    EXPECT_EQ(live->last_infloww_snapshot(), QStringLiteral("Online\nhello babe"));
    EXPECT_EQ(scripts->scripts(), (std::vector<QString>{FRONTMOST_APP_SCRIPT, CHAT_DUMP_SCRIPT, FRONTMOST_APP_SCRIPT,
                                                        CHAT_DUMP_SCRIPT, FRONTMOST_APP_SCRIPT, CHAT_DUMP_SCRIPT,
                                                        FRONTMOST_APP_SCRIPT, CHAT_DUMP_SCRIPT}));
}

TEST_F(InflowwWatcherTest, ReadsNothingWhileOffOrWhileInflowwIsNotInFront) {
    window.show(QStringLiteral("hello babe"));
    live->infloww_enabled = false;
    ticks(3);
    EXPECT_TRUE(scripts->scripts().empty());
    live->infloww_enabled = true;
    window.set_frontmost(false);
    ticks(3);
    EXPECT_EQ(scripts->scripts(), (std::vector<QString>{FRONTMOST_APP_SCRIPT, FRONTMOST_APP_SCRIPT,
                                                        FRONTMOST_APP_SCRIPT}));
    EXPECT_FALSE(watcher.pending().text());
}

TEST_F(InflowwWatcherTest, AnUnchangedSnapshotKeepsThePendingDetectionOnTime) {
    window.show(QStringLiteral("are you there"));
    ticks(1);
    ticks(2);
    EXPECT_EQ(watcher.pending().text(), QStringLiteral("are you there"));
    ticks(1);
    EXPECT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("are you there")});
}

TEST_F(InflowwWatcherTest, ANewerLineReplacesThePendingOneUnsent) {
    window.show(QStringLiteral("first line"));
    ticks(1);
    window.show(QStringLiteral("first line\nsecond line"));
    ticks(1);
    ticks(2);
    EXPECT_TRUE(app->events().empty());
    ticks(1);
    EXPECT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("second line")});
}

TEST_F(InflowwWatcherTest, ASnapshotWithNothingNewKeepsThePendingDetection) {
    window.show(QStringLiteral("hi there"));
    ticks(1);
    window.show(QStringLiteral("hi there\nok"));  // the new line is too short
    ticks(1);
    EXPECT_EQ(watcher.pending().text(), QStringLiteral("hi there"));
    EXPECT_EQ(live->last_infloww_snapshot(), QStringLiteral("hi there\nok"));
}

TEST_F(InflowwWatcherTest, TheUsersOwnReplySkippedAndTheLineAboveTaken) {
    window.show(QStringLiteral("hi"));
    ticks(1);
    live->note_self_reply(QStringLiteral("sure, sending now"));
    window.show(QStringLiteral("hi\ncan i see more\nsure, sending now"));
    ticks(1);
    EXPECT_EQ(watcher.pending().text(), QStringLiteral("can i see more"));
}

TEST_F(InflowwWatcherTest, SeenLinesStaySeenAcrossModeSwitchesAndComeBackAsNew) {
    window.show(QStringLiteral("line one\nline two"));
    ticks(4);
    ASSERT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("line two")});

    live->infloww_enabled = false;
    window.show(QStringLiteral("line two\nline one"));  // reordered, nothing new
    ticks(2);
    live->infloww_enabled = true;
    ticks(4);
    EXPECT_EQ(app->events().size(), 1u);

    window.show(QStringLiteral("line three here"));  // line one left the window
    ticks(4);
    window.show(QStringLiteral("line three here\nline one"));
    ticks(4);
    EXPECT_EQ(sent_texts(), (std::vector<QString>{QStringLiteral("line two"), QStringLiteral("line three here"),
                                                  QStringLiteral("line one")}));
}

TEST_F(InflowwWatcherTest, AnEmptyOrFailedReadLeavesTheLastSnapshot) {
    window.show(QStringLiteral("hello there"));
    ticks(1);
    window.show(QString());
    ticks(1);
    scripts->answer(CHAT_DUMP_SCRIPT, ScriptRun::finished(1, "ignored", "execution error"));
    ticks(1);
    scripts->answer(CHAT_DUMP_SCRIPT, ScriptRun::launch_failed(QStringLiteral("No such file or directory")));
    ticks(1);
    EXPECT_EQ(live->last_infloww_snapshot(), QStringLiteral("hello there"));
    EXPECT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("hello there")});
}

TEST(InflowwWatcherThread, LoopsOnTwoAndAHalfSecondTicks) {
    auto live = std::make_shared<LiveState>();
    auto app = std::make_shared<FakeAppHandle>();
    auto scripts = std::make_shared<FakeScriptRunner>();
    auto clock = std::make_shared<FakeClock>();
    live->infloww_enabled = true;
    // Park the detached thread for good once it has done enough ticks.
    clock->set_sleep_hook([count = 0](std::chrono::milliseconds) mutable {
        if (++count > 10) {
            std::this_thread::sleep_for(24h);
        }
    });
    scripts->answer(FRONTMOST_APP_SCRIPT, ScriptRun::finished(0, "Infloww\n", {}));
    scripts->answer(CHAT_DUMP_SCRIPT, ScriptRun::finished(0, "from the thread\n", {}));
    start_infloww_watcher(live, app, scripts, clock);
    ASSERT_TRUE(app->wait_for_events(1));
    EXPECT_EQ(app->events().front().payload.toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("from the thread"));
    for (const long long ms : clock->sleeps_ms()) {
        EXPECT_EQ(ms, 2500);
    }
}

}  // namespace
}  // namespace pb
