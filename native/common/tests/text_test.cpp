#include "common/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace pb {
namespace {

QString from_ucs4(const std::u32string& text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

TEST(TrimUnicode, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
    const std::u32string white = U"\u0009\u000A\u000B\u000C\u000D\u0020\u0085\u00A0\u1680\u2000\u2001\u2002"
                                 U"\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000";
    for (const char32_t c : white) {
        const QString pad = from_ucs4(std::u32string(1, c));
        EXPECT_EQ(trim_unicode(pad + "a b" + pad + pad), "a b") << std::hex << static_cast<unsigned>(c);
        EXPECT_TRUE(is_unicode_white_space(c));
    }
    EXPECT_EQ(trim_unicode(from_ucs4(white)), "");
}

TEST(TrimUnicode, KeepsWhatIsNotWhiteSpace) {
    // Zero-width space, word joiner, BOM and Mongolian vowel separator are not White_Space.
    for (const char32_t c : {U'\u200B', U'\u2060', U'\uFEFF', U'\u180E', U'\u001C'}) {
        const QString odd = from_ucs4(std::u32string(1, c));
        EXPECT_EQ(trim_unicode(" " + odd + "x" + odd + " "), odd + "x" + odd) << std::hex << static_cast<unsigned>(c);
        EXPECT_FALSE(is_unicode_white_space(c));
    }
}

TEST(DecodeUtf8Lossy, ReplacesEachMaximalInvalidSubpartOnce) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    const QString r(QChar::ReplacementCharacter);
    const std::vector<Case> cases = {
        {"valid mixed scripts", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80", QString::fromUtf8("héllo € 😀")},
        {"lone continuation", "a\x80z", "a" + r + "z"},
        {"truncated two-byte at end", "ab\xC3", "ab" + r},
        {"truncated four-byte then ascii", "\xF0\x9F\x98z", r + "z"},
        {"overlong two-byte", "\xC0\x80", r + r},
        {"overlong three-byte", "\xE0\x80\x80", r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"never a lead byte", "\xF5x\xFF", r + "x" + r},
        {"broken then valid", "\xE2\x82\xE2\x82\xAC", r + QString::fromUtf8("€")},
        {"nul kept", QByteArray("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + "b"},
        {"byte-order mark kept, valid rest", "\xEF\xBB\xBFhi", QString(QChar(0xFEFF)) + "hi"},
        {"byte-order mark kept, broken rest", "\xEF\xBB\xBFhi\x80", QString(QChar(0xFEFF)) + "hi" + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_utf8_lossy(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf8Length, CountsEncodedBytes) {
    EXPECT_EQ(utf8_length(""), 0);
    EXPECT_EQ(utf8_length("abc"), 3);
    EXPECT_EQ(utf8_length(QString::fromUtf8("é")), 2);
    EXPECT_EQ(utf8_length(QString::fromUtf8("€")), 3);
    EXPECT_EQ(utf8_length(QString::fromUtf8("😀")), 4);
    EXPECT_EQ(utf8_length(QString(QChar(0xD800))), 3);  // a lone surrogate encodes as U+FFFD
    const QString mixed = QString::fromUtf8("ok 😀 déjà");
    EXPECT_EQ(utf8_length(mixed), mixed.toUtf8().size());
}

TEST(UnicodeAlphabetic, FollowsThePropertyNotJustLetters) {
    for (const char32_t c : {U'a', U'Z', U'\u00E9', U'\u0436', U'\u3042', U'\u4E2D', U'\u2160' /* Roman numeral one */,
                             U'\u24B6' /* circled A */, U'\u0345' /* combining ypogegrammeni */,
                             U'\U0001D400' /* mathematical bold A */}) {
        EXPECT_TRUE(is_unicode_alphabetic(c)) << std::hex << static_cast<unsigned>(c);
    }
    for (const char32_t c : {U'0', U' ', U'?', U'\u0300' /* combining grave */, U'\U0001F600', U'\u00B2',
                             U'\U0010FFFF'}) {
        EXPECT_FALSE(is_unicode_alphabetic(c)) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_TRUE(contains_alphabetic(QString::fromUtf8("😀 \U0001D400")));
    EXPECT_FALSE(contains_alphabetic(QString::fromUtf8("10 : 45 😀")));
}

// The picker lower-cases a line code point by code point as it reads it; that must give
// what lower-casing the whole text gives, for every code point there is.
TEST(LowerCase, MapsEveryCodePointAsQStringDoes) {
    // Through QChar, so that a lone surrogate stays itself.
    const auto text_of = [](char32_t c) {
        return c < 0x10000 ? QString(QChar(static_cast<char16_t>(c))) : from_ucs4(std::u32string(1, c));
    };
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const LowerCase lowered = lower_case(c);
        const QString expected = text_of(lowered.first) + (lowered.second != 0 ? text_of(lowered.second) : QString());
        ASSERT_EQ(expected, text_of(c).toLower()) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(Utf8Size, AgreesWithUtf8Length) {
    for (const char32_t c : {U'\0', U'a', U'\u007F', U'\u0080', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000',
                             U'\U0010FFFF'}) {
        EXPECT_EQ(utf8_size(c), utf8_length(from_ucs4(std::u32string(1, c)))) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(utf8_size(0xD800), utf8_length(QString(QChar(0xD800))));
}

}  // namespace
}  // namespace pb
