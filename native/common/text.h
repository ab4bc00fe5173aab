#pragma once

#include <QByteArray>
#include <QString>

namespace pb {

// Removes leading and trailing characters with the Unicode White_Space property.
QString trim_unicode(const QString& text);
// UTF-8 decode with every invalid sequence replaced by U+FFFD.
QString decode_utf8_lossy(const QByteArray& bytes);
// Length of the text encoded as UTF-8, in bytes.
qsizetype utf8_length(const QString& text);

// The Unicode White_Space property (all of its members are in the BMP).
bool is_unicode_white_space(char32_t c);
// The Unicode Alphabetic property: letters, letter numbers and Other_Alphabetic.
bool is_unicode_alphabetic(char32_t c);
// True when any code point of the text is Alphabetic.
bool contains_alphabetic(const QString& text);

}  // namespace pb
