#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace pb {

// Removes leading and trailing characters with the Unicode White_Space property.
QString trim_unicode(const QString& text);
QStringView trim_unicode(QStringView text);
// UTF-8 decode with every invalid sequence replaced by U+FFFD.
QString decode_utf8_lossy(const QByteArray& bytes);
// Length of the text encoded as UTF-8, in bytes.
qsizetype utf8_length(const QString& text);

// Calls `visit` with each code point of the text in order (a lone surrogate as itself)
// while it answers true.
template <class Visit>
void visit_code_points(QStringView text, Visit visit) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!visit(c)) {
            return;
        }
    }
}

// Bytes of one code point in UTF-8; a lone surrogate counts as the U+FFFD it encodes as.
constexpr qsizetype utf8_size(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    return c < 0x10000 ? 3 : 4;
}

// Full Unicode lower-casing of one code point, as QString::toLower maps it: one code point,
// or two for U+0130, whose lower case is "i" followed by a combining dot above.
struct LowerCase {
    char32_t first;
    char32_t second;  // 0 when there is no second code point
};
LowerCase lower_case(char32_t c);

// The Unicode White_Space property (all of its members are in the BMP).
bool is_unicode_white_space(char32_t c);
// The Unicode Alphabetic property: letters, letter numbers and Other_Alphabetic.
bool is_unicode_alphabetic(char32_t c);
// True when any code point of the text is Alphabetic.
bool contains_alphabetic(const QString& text);

}  // namespace pb
