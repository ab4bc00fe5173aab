#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace pb {

// A newer release offered by the update endpoint, with the download for this platform.
struct UpdateOffer {
    QString version;
    QString notes;
    QString pub_date;
    QUrl url;
    QString signature;
    qint64 size = 0;  // bytes; the download may not be any longer
};

// Reads the endpoint's answer: {"version", "notes"?, "pub_date"?, and either "platforms":
// {NAME: {"url", "signature", "size"}} or "url"/"signature"/"size" at the top level}. Nothing when the
// offered version is not newer than current_version; an error for a malformed answer or
// a newer release without a download for platform.
Result<std::optional<UpdateOffer>> read_update_manifest(const QByteArray& body, const QString& platform,
                                                        const QString& current_version);

}  // namespace pb
