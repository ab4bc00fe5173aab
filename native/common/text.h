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

}  // namespace pb
