#include "common/text.h"

#include <QStringDecoder>
#include <QUtf8StringView>

namespace pb {

bool is_unicode_white_space(char32_t c) {
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString trim_unicode(const QString& text) {
    const QStringView trimmed = trim_unicode(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QStringView trim_unicode(QStringView text) {
    // Every White_Space code point is a single UTF-16 unit, so units can be tested alone.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_unicode_white_space(text.at(begin).unicode())) {
        ++begin;
    }
    while (end > begin && is_unicode_white_space(text.at(end - 1).unicode())) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

LowerCase lower_case(char32_t c) {
    if (c < 0x80) {
        return {c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c, 0};
    }
    // The one unconditional multi-character lower-case mapping of SpecialCasing.txt.
    if (c == 0x0130) {
        return {U'i', 0x0307};
    }
    return {QChar::toLower(c), 0};
}

namespace {

struct LeadByte {
    int continuation_count;  // 0 marks a byte that can never start a sequence
    unsigned char second_min;
    unsigned char second_max;
};

// Per the Unicode "maximal subpart" practice, the second byte's range is what rules out
// overlong forms, surrogates and code points above U+10FFFF.
LeadByte lead_byte(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

void append_code_point(QString& out, char32_t cp) {
    if (cp < 0x10000) {
        out.append(QChar(static_cast<char16_t>(cp)));
    } else {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    }
}

}  // namespace

QString decode_utf8_lossy(const QByteArray& bytes) {
    if (QUtf8StringView(bytes).isValidUtf8()) {
        // QString::fromUtf8 drops a leading byte-order mark; the slow path below keeps
        // it, and a text must not decode differently because a later byte is broken.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(bytes);
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = data[i];
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
            continue;
        }
        const LeadByte lead = lead_byte(b);
        char32_t cp = b & (0x3F >> lead.continuation_count);
        qsizetype next = i + 1;
        bool complete = lead.continuation_count > 0;
        for (int k = 0; complete && k < lead.continuation_count; ++k) {
            const unsigned char min = k == 0 ? lead.second_min : 0x80;
            const unsigned char max = k == 0 ? lead.second_max : 0xBF;
            if (next >= size || data[next] < min || data[next] > max) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (data[next] & 0x3F);
            ++next;
        }
        // An incomplete sequence is replaced once and the byte that broke it is read again.
        if (complete) {
            append_code_point(out, cp);
        } else {
            out.append(QChar(QChar::ReplacementCharacter));
        }
        i = next;
    }
    return out;
}

qsizetype utf8_length(const QString& text) {
    qsizetype length = 0;
    visit_code_points(text, [&](char32_t c) {
        length += utf8_size(c);
        return true;
    });
    return length;
}

bool contains_alphabetic(const QString& text) {
    bool found = false;
    visit_code_points(text, [&](char32_t c) {
        found = is_unicode_alphabetic(c);
        return !found;
    });
    return found;
}

}  // namespace pb
