#pragma once

#include "platform/facility_registry.h"

#include <QJsonObject>
#include <QStringList>

class QNetworkAccessManager;

namespace pb {

// The pages' HTTP fetch: `{url, method, headers, body, timeoutMs?}` answered with
// `{status, statusText, headers, body}`. A URL, or a redirect target, outside the
// allow-list fails with "url not allowed: URL" and is never contacted.
class HttpFetch {
public:
    HttpFetch(QNetworkAccessManager& network, QStringList allow_list);

    void fetch(const QJsonObject& args, FacilityReply reply);

private:
    QNetworkAccessManager& network_;
    QStringList allow_list_;
};

}  // namespace pb
