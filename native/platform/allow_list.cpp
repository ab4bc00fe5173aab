#include "platform/allow_list.h"

namespace pb {
namespace {

int effective_port(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

// The path as it will be requested, with "." and ".." resolved so a prefix cannot be
// escaped by climbing out of it.
QString request_path(const QUrl& url) {
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

bool matches(const QUrl& url, const QString& pattern_text) {
    QString text = pattern_text;
    const bool any_rest = text.endsWith(QLatin1Char('*'));
    if (any_rest) text.chop(1);
    const QUrl pattern(text, QUrl::StrictMode);
    if (!pattern.isValid() || pattern.host().isEmpty()) return false;
    if (url.scheme() != pattern.scheme()) return false;
    if (url.host().compare(pattern.host(), Qt::CaseInsensitive) != 0) return false;
    if (effective_port(url) != effective_port(pattern)) return false;
    const QString wanted = request_path(pattern);
    const QString path = request_path(url);
    return any_rest ? path.startsWith(wanted) : path == wanted;
}

}  // namespace

bool is_url_allowed(const QUrl& url, const QStringList& allow_list) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    if (!url.userInfo().isEmpty()) return false;
    for (const QString& pattern : allow_list) {
        if (matches(url, pattern)) return true;
    }
    return false;
}

bool is_url_allowed(const QString& url, const QStringList& allow_list) {
    return is_url_allowed(QUrl(url, QUrl::StrictMode), allow_list);
}

}  // namespace pb
