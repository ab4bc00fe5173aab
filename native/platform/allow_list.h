#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace pb {

// True when url matches one of the patterns ("scheme://host[:port]/path*", where a
// trailing "*" matches any rest of the path). Scheme, host and port are compared exactly
// after parsing, so userinfo tricks ("http://127.0.0.1:8787@evil/") and look-alike hosts
// ("127.0.0.1.evil.example") never match; a URL carrying userinfo is refused outright.
bool is_url_allowed(const QUrl& url, const QStringList& allow_list);
bool is_url_allowed(const QString& url, const QStringList& allow_list);

}  // namespace pb
