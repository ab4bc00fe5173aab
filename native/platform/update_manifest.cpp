/*
 * Decides from the update endpoint's JSON answer whether a newer release exists and, if so, builds
 * its UpdateOffer. Versions are compared as semantic versions before any download field is read,
 * so an answer for an equal or older version succeeds with nothing even when it has no download
 * entry. Download fields come from platforms[platform] when a platforms object exists, otherwise
 * from the top level.
 */
#include "platform/update_manifest.h"

#include "platform/semantic_version.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pb {
namespace {

using Answer = Result<std::optional<UpdateOffer>>;

// Every malformed answer carries the same prefix ahead of its reason.
Answer malformed(const QString& why) { return Answer::err(QStringLiteral("malformed update answer: %1").arg(why)); }

}  // namespace

Answer read_update_manifest(const QByteArray& body, const QString& platform, const QString& current_version) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) return malformed(QStringLiteral("not a JSON object"));
    const QJsonObject manifest = document.object();

    const QString version_text = manifest.value(QStringLiteral("version")).toString();
    const auto offered = SemanticVersion::parse(version_text);
    if (!offered) return malformed(QStringLiteral("version '%1' is not a semantic version").arg(version_text));
    const auto current = SemanticVersion::parse(current_version);
    if (!current) return Answer::err(QStringLiteral("the running version '%1' is not a semantic version").arg(current_version));
    // Example: offered 1.4.0 against running 1.4.0 compares as 0, which means no update rather
    // than an error.
    if (compare_versions(*offered, *current) <= 0) return Answer::ok(std::nullopt);

    QJsonObject download = manifest;
    const QJsonValue platforms = manifest.value(QStringLiteral("platforms"));
    if (platforms.isObject()) {
        // A missing platform key yields an empty object, reported as no download for that
        // platform.
        download = platforms.toObject().value(platform).toObject();
        if (download.isEmpty()) {
            return Answer::err(QStringLiteral("version %1 offers no download for %2").arg(version_text, platform));
        }
    }
    const QUrl url(download.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // StrictMode rejects loosely formed urls; only http and https schemes pass.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return malformed(QStringLiteral("no valid download url for %1").arg(platform));
    }
    // The download's length in bytes, so that a server cannot make it endless.
    const qint64 size = download.value(QStringLiteral("size")).toInteger(0);
    // toInteger(0) gives 0 for a missing or non-integer value, so both cases end here.
    if (size <= 0) return malformed(QStringLiteral("no download size for %1").arg(platform));
    UpdateOffer offer;
    offer.version = version_text;
    offer.notes = manifest.value(QStringLiteral("notes")).toString();
    offer.pub_date = manifest.value(QStringLiteral("pub_date")).toString();
    offer.url = url;
    offer.signature = download.value(QStringLiteral("signature")).toString();
    offer.size = size;
    return Answer::ok(offer);
}

}  // namespace pb
