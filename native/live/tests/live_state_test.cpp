#include "live/live_state.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

TEST(LiveState, NineRepliesKeepTheLastEightOldestDroppedFirst) {
    LiveState live;
    QStringList expected;
    for (int i = 1; i <= 9; ++i) {
        live.note_self_reply(QStringLiteral("  reply %1\n").arg(i));
        if (i > 1) {
            expected.append(QStringLiteral("reply %1").arg(i));
        }
    }
    EXPECT_EQ(live.recent_self_replies(), expected);
    EXPECT_EQ(live.last_self_reply(), QStringLiteral("reply 9"));
}

TEST(LiveState, DuplicatesAreKept) {
    LiveState live;
    live.note_self_reply(QStringLiteral("same"));
    live.note_self_reply(QStringLiteral("same"));
    EXPECT_EQ(live.recent_self_replies(), (QStringList{QStringLiteral("same"), QStringLiteral("same")}));
}

TEST(LiveState, BlankReplyClearsLastSelfReplyAndAddsNothing) {
    LiveState live;
    live.note_self_reply(QStringLiteral("hello there"));
    // Spaces, a tab, a no-break space and an ideographic space: all Unicode white space.
    live.note_self_reply(QStringLiteral(" \t\u00a0\u3000 "));
    EXPECT_EQ(live.last_self_reply(), QString());
    EXPECT_EQ(live.recent_self_replies(), QStringList{QStringLiteral("hello there")});
}

TEST(LiveState, SettersChangeOnlyTheirOwnField) {
    LiveState live;
    live.note_self_reply(QStringLiteral("mine"));
    live.infloww_enabled = true;
    EXPECT_FALSE(live.live_enabled);
    live.live_enabled = true;
    live.infloww_enabled = false;
    EXPECT_TRUE(live.live_enabled);
    live.set_last_clipboard_text(QStringLiteral("clip"));
    live.set_last_infloww_snapshot(QStringLiteral("snap"));
    EXPECT_EQ(live.last_clipboard_text(), QStringLiteral("clip"));
    EXPECT_EQ(live.last_infloww_snapshot(), QStringLiteral("snap"));
    EXPECT_EQ(live.last_self_reply(), QStringLiteral("mine"));
    EXPECT_EQ(live.recent_self_replies(), QStringList{QStringLiteral("mine")});
}

}  // namespace
}  // namespace pb
