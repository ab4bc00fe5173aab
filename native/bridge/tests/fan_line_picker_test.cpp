#include "bridge/chat_reader.h"

#include "common/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pb {
namespace {

TEST(SplitSnapshotLines, BreaksAtLineFeedsOnly) {
    struct Case {
        QString snapshot;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\r\n", {""}},
        {"a\r\r\nb", {"a\r", "b"}},
        {"a\rb", {"a\rb"}},
        {"a\r", {"a\r"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_snapshot_lines(c.snapshot), c.lines) << c.snapshot.toStdString();
    }
}

TEST(PickLastFanLine, EdgeCases) {
    struct Case {
        const char* name;
        QString snapshot;
        QStringList exclusions;
        std::optional<QString> expected;
    };
    const QString long_800 = "a " + QString(798, QLatin1Char('b'));
    const QString accents_800 = QString(399, QChar(0xE9)) + " a";  // 399 chars of 2 bytes
    const std::vector<Case> cases = {
        {"a last line without a space loses", "are you there?\nhello", {}, "are you there?"},
        {"short line holding a label", "hey you there\n5 minutes ago", {}, "hey you there"},
        {"long line holding a label", "long time ago my friend", {}, "long time ago my friend"},
        {"label in another case", "hi you\nTotal Spend", {}, "hi you"},
        {"label at 4 + 12 bytes", "send me the link please", {}, "send me the link please"},
        {"label one byte short of the slack", "hey there\nit was ago xyz", {}, "hey there"},
        {"label exactly at the slack", "hey there\nit was ago wxyz", {}, "it was ago wxyz"},
        {"entry with trailing space", "ai is so cool\nwhat about ai", {}, "what about ai"},
        {"entry with trailing space inside", "hey there\nai is so cool", {}, "hey there"},
        {"no letter", "hey there\n10 : 45", {}, "hey there"},
        {"letters and an emoji", QString::fromUtf8("hey there\nok 👍"), {}, QString::fromUtf8("ok 👍")},
        {"alphabetic symbols", QString::fromUtf8("hey there\nⒽⓘ ⓣⓗⓔⓡⓔ"), {}, QString::fromUtf8("Ⓗⓘ ⓣⓗⓔⓡⓔ")},
        {"only a no-break space", QString::fromUtf8("hey there\nhi\u00A0you"), {}, "hey there"},
        {"remembered reply skipped", "can you say hi\nmy reply here", {"my reply here"}, "can you say hi"},
        {"exclusion is case-sensitive", "can you say hi\nmy reply here", {"My Reply Here"}, "my reply here"},
        {"exclusion compares the trimmed line", "can you say hi\n  my reply here \t", {"my reply here"}, "can you say hi"},
        {"crlf", "are you there?\r\nhello\r\n", {}, "are you there?"},
        {"trimmed, case kept", QString::fromUtf8("\u3000 ÇA VA BIEN ?  \n\n"), {}, QString::fromUtf8("ÇA VA BIEN ?")},
        {"three bytes is enough", "a b", {}, "a b"},
        {"800 bytes", "hey there\n" + long_800, {}, long_800},
        {"801 bytes", "hey there\n" + long_800 + "b", {}, "hey there"},
        {"bytes, not characters", "hey there\n" + accents_800, {}, accents_800},
        {"802 bytes in 401 characters", "hey there\n" + accents_800 + QChar(0xE9), {}, "hey there"},
        {"decoded invalid bytes", decode_utf8_lossy("hey there\ncaf\xC3 ok"), {}, decode_utf8_lossy("caf\xC3 ok")},
        {"replacement characters are no letters", decode_utf8_lossy("hey there\n\xFF\xFE \xFF"), {}, "hey there"},
        {"labels only", "Online Fans\nsend\nSettings\n", {}, std::nullopt},
        {"empty", "", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick_last_fan_line(c.snapshot, c.exclusions), c.expected) << c.name;
    }
}

TEST(FanLineBlocklist, HoldsTheLabelsInOrder) {
    EXPECT_EQ(FAN_LINE_BLOCKLIST.size(), 58u);
    EXPECT_EQ(FAN_LINE_BLOCKLIST.front(), "online fans");
    EXPECT_EQ(FAN_LINE_BLOCKLIST[29], "clear");
    EXPECT_EQ(FAN_LINE_BLOCKLIST[30], "press \"/\"");
    EXPECT_EQ(FAN_LINE_BLOCKLIST[30].size(), 9);
    EXPECT_EQ(FAN_LINE_BLOCKLIST[31], "press \"/\" + keyword");
    EXPECT_EQ(FAN_LINE_BLOCKLIST[31].size(), 19);
    EXPECT_EQ(FAN_LINE_BLOCKLIST[43], "$0 lifetime");
    EXPECT_EQ(FAN_LINE_BLOCKLIST[49], "ai ");
    EXPECT_EQ(FAN_LINE_BLOCKLIST.back(), "creator");
    for (const QString& entry : FAN_LINE_BLOCKLIST) {
        EXPECT_EQ(entry, entry.toLower());
    }
}

// Every entry, as a whole line in capitals, is skipped; padded to its length + 11 bytes it
// is still a label, padded to + 12 it is a message.
TEST(FanLineBlocklist, EachEntryFollowsTheLengthRule) {
    for (const QString& entry : FAN_LINE_BLOCKLIST) {
        const QString padded_11 = entry + " " + QString(10, QLatin1Char('z'));
        const QString padded_12 = padded_11 + "z";
        EXPECT_EQ(pick_last_fan_line(entry.toUpper() + " x\n" + entry.toUpper(), {}), std::nullopt)
            << entry.toStdString();
        EXPECT_EQ(pick_last_fan_line(padded_11, {}), std::nullopt) << entry.toStdString();
        EXPECT_EQ(pick_last_fan_line(padded_12, {}), padded_12) << entry.toStdString();
    }
}

TEST(PickLastFanLine, TenMegabyteSnapshot) {
    const QString skipped_block = "5 minutes ago\nTotal Spend\n10 : 45\nonline\nnobreakhere\n";
    QString snapshot = "the first fan line\n";
    while (snapshot.size() < 10 * 1024 * 1024) {  // ASCII: characters are bytes
        snapshot += skipped_block;
    }
    EXPECT_EQ(pick_last_fan_line(snapshot, {}), "the first fan line");
    EXPECT_EQ(pick_last_fan_line(snapshot, {"the first fan line"}), std::nullopt);
    EXPECT_EQ(pick_last_fan_line(snapshot + "and the newest one", {}), "and the newest one");
    EXPECT_EQ(split_snapshot_lines(snapshot).size(), snapshot.count(QLatin1Char('\n')));
}

}  // namespace
}  // namespace pb
