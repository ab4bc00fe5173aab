#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pb {

// MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD], with an optional leading "v".
struct SemanticVersion {
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList prerelease;  // dot-separated identifiers; empty for a release

    static std::optional<SemanticVersion> parse(const QString& text);
};

// Negative, zero or positive as a orders before, equal to or after b (semantic-version
// precedence: build metadata is ignored, a pre-release comes before its release).
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace pb
