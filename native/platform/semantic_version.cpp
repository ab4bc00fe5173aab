#include "platform/semantic_version.h"

#include <QRegularExpression>

namespace pb {
namespace {

bool is_numeric(const QString& identifier) {
    for (QChar c : identifier) {
        if (!c.isDigit() || c.unicode() > 127) return false;
    }
    return !identifier.isEmpty();
}

int compare_identifiers(const QString& a, const QString& b) {
    const bool a_numeric = is_numeric(a);
    const bool b_numeric = is_numeric(b);
    if (a_numeric && b_numeric) {
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros
        return a.compare(b);
    }
    if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
    return a.compare(b);
}

int compare_numbers(quint64 a, quint64 b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^v?(0|[1-9]\d{0,17})\.(0|[1-9]\d{0,17})\.(0|[1-9]\d{0,17}))"
        R"((?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?)"
        R"((?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    SemanticVersion version;
    version.major = match.captured(1).toULongLong();
    version.minor = match.captured(2).toULongLong();
    version.patch = match.captured(3).toULongLong();
    if (match.hasCaptured(4)) version.prerelease = match.captured(4).split(QLatin1Char('.'));
    return version;
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
    if (int c = compare_numbers(a.major, b.major)) return c;
    if (int c = compare_numbers(a.minor, b.minor)) return c;
    if (int c = compare_numbers(a.patch, b.patch)) return c;
    if (a.prerelease.isEmpty() || b.prerelease.isEmpty()) {
        return a.prerelease.isEmpty() == b.prerelease.isEmpty() ? 0 : a.prerelease.isEmpty() ? 1 : -1;
    }
    for (qsizetype i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
        if (int c = compare_identifiers(a.prerelease[i], b.prerelease[i])) return c < 0 ? -1 : 1;
    }
    return compare_numbers(quint64(a.prerelease.size()), quint64(b.prerelease.size()));
}

}  // namespace pb
