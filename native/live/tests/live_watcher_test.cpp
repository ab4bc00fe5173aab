#include "live/live_watcher.h"
#include "live/watchers.h"

#include "common/testing/fake_app_handle.h"
#include "common/testing/fake_clock.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <thread>

namespace pb {
namespace {

using namespace std::chrono_literals;
using testing::FakeAppHandle;
using testing::FakeClock;

class LiveWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { live->live_enabled = true; }

    // Runs whole loop iterations: the tick's sleep on the fake clock, then its work.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            clock->sleep_for(LiveWatcher::kTick);
            watcher.tick();
        }
    }
    void copy(const QString& text) { app->set_clipboard(text); }
    std::vector<QString> sent_texts() const {
        std::vector<QString> texts;
        for (const auto& event : app->events()) {
            EXPECT_EQ(event.name, QStringLiteral("live://fan-message"));
            EXPECT_TRUE(event.label.isEmpty());
            texts.push_back(event.payload.toObject().value(QStringLiteral("text")).toString());
        }
        return texts;
    }

    std::shared_ptr<LiveState> live = std::make_shared<LiveState>();
    std::shared_ptr<FakeAppHandle> app = std::make_shared<FakeAppHandle>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    LiveWatcher watcher{live, app, clock};
};

TEST_F(LiveWatcherTest, SendsACopiedTextOnceItHasSettledForEightSeconds) {
    copy(QStringLiteral("  are you online tonight?\n"));
    ticks(1);  // detected here
    ticks(8);  // 7.2 s later: not yet
    EXPECT_TRUE(app->events().empty());
    ticks(1);  // 8.1 s
    EXPECT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("are you online tonight?")});
    EXPECT_EQ(app->events().front().payload.toObject().keys(), QStringList{QStringLiteral("text")});
    ticks(20);  // the same text on the clipboard is not a new detection
    EXPECT_EQ(app->events().size(), 1u);
}

TEST_F(LiveWatcherTest, OnlyTextsOfThreeToEightHundredBytesAreDetected) {
    struct Case {
        const char* name;
        QString clipboard;
        bool detected;
    };
    const Case cases[] = {
        {"2 bytes", QStringLiteral("ok"), false},
        {"3 bytes", QStringLiteral("hey"), true},
        {"2 bytes once trimmed", QStringLiteral(" \t ok \u00a0\n"), false},
        {"one 2-byte letter", QStringLiteral("\u00e9"), false},
        {"two 2-byte letters", QStringLiteral("\u00e9\u00e9"), true},
        {"800 bytes", QString(800, u'x'), true},
        {"801 bytes", QString(801, u'x'), false},
        {"800 bytes of 2-byte letters plus one byte", QString(400, u'\u00e9') + u'x', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live->set_last_clipboard_text(QString());
        LiveWatcher local{live, app, clock};
        copy(c.clipboard);
        clock->sleep_for(LiveWatcher::kTick);
        local.tick();
        EXPECT_EQ(local.pending().text().has_value(), c.detected);
    }
}

TEST_F(LiveWatcherTest, TheUsersOwnPastedReplyIsNotReported) {
    live->note_self_reply(QStringLiteral("miss you too"));
    copy(QStringLiteral("miss you too\n"));
    ticks(12);
    EXPECT_TRUE(app->events().empty());
    EXPECT_FALSE(watcher.pending().text());
}

TEST_F(LiveWatcherTest, TheTextRestoredAfterAPasteIsNotDraftedAgain) {
    copy(QStringLiteral("are you up?"));
    ticks(10);  // drafted once
    live->note_self_reply(QStringLiteral("always for you"));
    copy(QStringLiteral("always for you"));  // the reply, on the clipboard while it is pasted
    ticks(1);
    copy(QStringLiteral("are you up?"));  // the paste puts the earlier text back
    ticks(12);
    EXPECT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("are you up?")});
}

TEST_F(LiveWatcherTest, ANewerCopyReplacesThePendingOneUnsent) {
    copy(QStringLiteral("first message"));
    ticks(1);
    ticks(3);  // 2.7 s later
    copy(QStringLiteral("second message"));
    ticks(1);  // B seen 3.6 s after A
    ticks(8);
    EXPECT_TRUE(app->events().empty());
    ticks(1);
    EXPECT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("second message")});
}

TEST_F(LiveWatcherTest, APendingDetectionIsSentAfterLiveModeIsSwitchedOff) {
    copy(QStringLiteral("can you send it now"));
    ticks(1);
    ticks(2);
    live->live_enabled = false;
    const int reads = app->clipboard_reads();
    ticks(7);
    EXPECT_EQ(sent_texts(), std::vector<QString>{QStringLiteral("can you send it now")});
    EXPECT_EQ(app->clipboard_reads(), reads);  // switched off: the clipboard is left alone
}

TEST_F(LiveWatcherTest, CopyingATextAgainAfterAnotherIsANewDetection) {
    copy(QStringLiteral("text A here"));
    ticks(10);
    copy(QStringLiteral("text B here"));
    ticks(10);
    copy(QStringLiteral("text A here"));
    ticks(10);
    EXPECT_EQ(sent_texts(), (std::vector<QString>{QStringLiteral("text A here"), QStringLiteral("text B here"),
                                                  QStringLiteral("text A here")}));
}

TEST_F(LiveWatcherTest, AnUnreadableClipboardIsSeenAsNothing) {
    copy(QStringLiteral("hidden text"));
    app->set_fail_reads(true);
    ticks(12);
    EXPECT_TRUE(app->events().empty());
    EXPECT_EQ(live->last_clipboard_text(), QString());
}

TEST(LiveWatcherThread, LoopsOnNineHundredMillisecondTicks) {
    auto live = std::make_shared<LiveState>();
    auto app = std::make_shared<FakeAppHandle>();
    auto clock = std::make_shared<FakeClock>();
    live->live_enabled = true;
    app->set_clipboard(QStringLiteral("hello from the thread"));
    // Park the detached thread for good once it has done enough ticks.
    clock->set_sleep_hook([count = 0](std::chrono::milliseconds) mutable {
        if (++count > 30) {
            std::this_thread::sleep_for(24h);
        }
    });
    start_live_watcher(live, app, clock);
    ASSERT_TRUE(app->wait_for_events(1));
    EXPECT_EQ(app->events().front().payload.toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("hello from the thread"));
    for (const long long ms : clock->sleeps_ms()) {
        EXPECT_EQ(ms, 900);
    }
}

}  // namespace
}  // namespace pb
