#include "bridge/chat_reader.h"

#include "common/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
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
        // The lower-cased line's length counts: U+0130 grows by a byte, the Kelvin sign
        // shrinks by two, and it lower-cases to an ASCII k that labels can hold.
        {"lower case longer than the line", QString::fromUtf8("hey there\n5 m\u0130nutes ago"), {},
         QString::fromUtf8("5 m\u0130nutes ago")},
        {"lower case shorter than the line", QString::fromUtf8("hey there\nago \u212A\u212A\u212A\u212A"), {}, "hey there"},
        {"label spelt with a Kelvin sign", QString::fromUtf8("hey there\nCLIC\u212A TO OPEN"), {}, "hey there"},
        {"lone surrogate", QString("hey there\nhi ") + QChar(0xD800), {}, QString("hi ") + QChar(0xD800)},
        {"empty", "", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick_last_fan_line(c.snapshot, c.exclusions), c.expected) << c.name;
    }
}

// The picker's rules written the plain way, one after the other, to hold the picker to.
std::optional<QString> pick_plainly(const QString& snapshot, const QStringList& exclusions) {
    const QStringList lines = split_snapshot_lines(snapshot);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const QString trimmed = trim_unicode(*line);
        const qsizetype bytes = utf8_length(trimmed);
        if (bytes < 3 || bytes > 800 || exclusions.contains(trimmed)) continue;
        const QString lowered = trimmed.toLower();
        const qsizetype lowered_bytes = utf8_length(lowered);
        const bool label = std::any_of(FAN_LINE_BLOCKLIST.begin(), FAN_LINE_BLOCKLIST.end(), [&](const QString& entry) {
            return lowered == entry || (lowered.contains(entry) && lowered_bytes < utf8_length(entry) + 12);
        });
        if (label || !trimmed.contains(QLatin1Char(' ')) || !contains_alphabetic(trimmed)) continue;
        return trimmed;
    }
    return std::nullopt;
}

TEST(PickLastFanLine, AgreesWithThePlainRulesOnRandomChats) {
    // Pieces that meet the rules' edges: labels in both cases, spaces of several kinds,
    // letters whose lower case differs in length, breaks, digits, an emoji, a lone surrogate.
    const QStringList pieces = {
        "ago", "AGO", "Send", "ai ", "fan", "online fans", "press \"/\" + keyword", "$0 lifetime", " ", " ", "\t",
        QString::fromUtf8("\u00A0"), QString::fromUtf8("\u3000"), "\n", "\r\n", "\r", "x", "hello there",
        "10", ":", QString::fromUtf8("\u0130"), QString::fromUtf8("\u212A"), QString::fromUtf8("\u00e9"),
        QString::fromUtf8("\U0001F44D"), QString(QChar(0xD800)), QString(40, QLatin1Char('w')), "my reply",
    };
    const QStringList exclusions = {"my reply", "x my reply"};
    std::mt19937 random(16);
    for (int round = 0; round < 20000; ++round) {
        QString snapshot;
        const int count = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) snapshot += pieces[static_cast<qsizetype>(random() % pieces.size())];
        ASSERT_EQ(pick_last_fan_line(snapshot, exclusions), pick_plainly(snapshot, exclusions)) << snapshot.toStdString();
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
