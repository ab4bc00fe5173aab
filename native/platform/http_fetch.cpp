/*
 * Carries out a page's HTTP request through a shared QNetworkAccessManager and answers with the
 * status, status text, headers and body. fetch validates every argument and checks the URL against
 * the allow-list before sending. It then hands the reply callback to the network reply's finished
 * handler. Redirect targets are checked hop by hop against the same list. A timeout or a refused
 * redirect aborts the reply and records why in a string shared by three handlers, so the finished
 * handler reports that reason instead of the abort's own error.
 */
#include "platform/http_fetch.h"

#include "platform/allow_list.h"
#include "platform/facility_args.h"
#include "platform/reason_phrase.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

namespace pb {
namespace {

// This is the largest delay QTimer::singleShot accepts as an int, about 24.8 days.
constexpr int max_timeout_ms = std::numeric_limits<int>::max();

QString not_allowed(const QUrl& url) { return QStringLiteral("url not allowed: %1").arg(url.toString()); }

// Header names come back lower-cased, as the fetch API shows them; repeated headers are
// joined with ", ".
QJsonObject response_headers(const QNetworkReply& reply) {
    QJsonObject headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        const QString key = QString::fromLatin1(name).toLower();
        const QString text = QString::fromLatin1(value);
        // Example: two Set-Cookie headers "a=1" and "b=2" become one "set-cookie" entry "a=1,
        // b=2".
        headers.insert(key, headers.contains(key) ? headers.value(key).toString() + QStringLiteral(", ") + text : text);
    }
    return headers;
}

QJsonObject response_of(QNetworkReply& reply, int status) {
    // The reason phrase is empty when the server sent none, as with HTTP/2 responses, so a
    // standard phrase for the code is used instead.
    QString status_text = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (status_text.isEmpty()) status_text = reason_phrase(status);
    // The body is always decoded as UTF-8 text, whatever its content type.
    return QJsonObject{{QStringLiteral("status"), status},
                       {QStringLiteral("statusText"), status_text},
                       {QStringLiteral("headers"), response_headers(reply)},
                       {QStringLiteral("body"), QString::fromUtf8(reply.readAll())}};
}

}  // namespace

HttpFetch::HttpFetch(QNetworkAccessManager& network, QStringList allow_list)
    : network_(network), allow_list_(std::move(allow_list)) {}

void HttpFetch::fetch(const QJsonObject& args, FacilityReply reply) {
    // url is required. method, headers, body and timeoutMs are optional; they are read here but
    // used only after the loop below has checked their types.
    const auto url_text = string_arg(args, QStringLiteral("url"));
    if (!url_text.is_ok()) return reply(BridgeAnswer::failure(url_text.error()));
    const QJsonValue method_value = args.value(QStringLiteral("method"));
    const QJsonValue headers_value = args.value(QStringLiteral("headers"));
    const QJsonValue body_value = args.value(QStringLiteral("body"));
    const QJsonValue timeout_value = args.value(QStringLiteral("timeoutMs"));
    for (const auto& [name, type] : {std::pair{QStringLiteral("method"), QJsonValue::String},
                                     std::pair{QStringLiteral("headers"), QJsonValue::Object},
                                     std::pair{QStringLiteral("body"), QJsonValue::String},
                                     std::pair{QStringLiteral("timeoutMs"), QJsonValue::Double}}) {
        // An absent or null optional argument passes; for example, {"url": "...", "body": 3} fails
        // with "argument 'body' must be a string".
        if (auto error = optional_arg_error(args, name, type)) return reply(BridgeAnswer::failure(*error));
    }

    if (timeout_value.isDouble()) {
        // A QTimer takes an int; anything outside that range (or not whole) is refused
        // rather than cast into some other delay.
        const double ms = timeout_value.toDouble();
        // Examples: 1500 passes, while 0 and 1.5 are refused, and so is 3000000000, which is
        // larger than an int holds.
        if (!(ms >= 1 && ms <= max_timeout_ms) || ms != std::floor(ms)) {
            return reply(BridgeAnswer::failure(
                QStringLiteral("argument 'timeoutMs' must be a whole number of milliseconds from 1 to %1").arg(max_timeout_ms)));
        }
    }

    // Strict mode leaves the URL invalid instead of correcting malformed text. The parsed URL, not
    // the text, is what the allow-list sees and what gets requested.
    const QUrl url(url_text.value(), QUrl::StrictMode);
    if (!is_url_allowed(url, allow_list_)) return reply(BridgeAnswer::failure(not_allowed(url)));

    QNetworkRequest request(url);
    // Under the user-verified policy Qt holds each redirect until redirectAllowed is emitted,
    // which the handler below does only for allowed targets.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    const QJsonObject headers = headers_value.toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        // Header values that are not strings go through QVariant's text conversion, so 5 becomes
        // "5" and true becomes "true".
        request.setRawHeader(it.key().toUtf8(), it.value().toVariant().toString().toUtf8());
    }
    // Without a method the request is a GET. Example: "patch" becomes "PATCH", while a method with
    // spaces, digits or non-Latin letters fails the pattern below.
    const QByteArray method = method_value.isString() ? method_value.toString().toUpper().toLatin1() : QByteArray("GET");
    static const QRegularExpression token(QStringLiteral("^[A-Z]+$"));
    if (!token.match(QString::fromLatin1(method)).hasMatch()) {
        return reply(BridgeAnswer::failure(QStringLiteral("argument 'method' is not an HTTP method")));
    }
    // A body is sent only when given as a string, encoded as UTF-8; without one the request
    // carries no data.
    QNetworkReply* network_reply = body_value.isString()
                                       ? network_.sendCustomRequest(request, method, body_value.toString().toUtf8())
                                       : network_.sendCustomRequest(request, method);

    // Why the request was abandoned, when we abandoned it.
    auto abandoned = std::make_shared<QString>();
    // The lambda keeps its own copy of the allow-list and uses network_reply as its context, so it
    // runs only while the reply exists.
    QObject::connect(network_reply, &QNetworkReply::redirected, network_reply,
                     [network_reply, abandoned, allow = allow_list_](const QUrl& target) {
                         if (is_url_allowed(target, allow)) {
                             Q_EMIT network_reply->redirectAllowed();
                             return;
                         }
                         *abandoned = not_allowed(target);
                         // Aborting makes the reply emit finished, where the stored reason is
                         // reported in place of Qt's cancellation error.
                         network_reply->abort();
                     });
    // Zero means no timer. The check above already guaranteed a whole value from 1 to
    // max_timeout_ms, so the cast is exact.
    const int timeout_ms = timeout_value.isDouble() ? static_cast<int>(timeout_value.toDouble()) : 0;
    if (timeout_ms > 0) {
        // network_reply is the timer's context, so the timer is dropped when the reply is deleted
        // before the timeout fires.
        QTimer::singleShot(timeout_ms, network_reply, [network_reply, abandoned, timeout_ms] {
            *abandoned = QStringLiteral("request timed out after %1 ms").arg(timeout_ms);
            network_reply->abort();
        });
    }
    QObject::connect(network_reply, &QNetworkReply::finished, network_reply,
                     [network_reply, abandoned, reply = std::move(reply)] {
                         // deleteLater lets the reply outlive this handler, which still reads its
                         // attributes and body below.
                         network_reply->deleteLater();
                         if (!abandoned->isEmpty()) return reply(BridgeAnswer::failure(*abandoned));
                         const QVariant status = network_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         // No status means no HTTP response arrived at all, for example after a
                         // DNS or connection failure. An HTTP error status such as 404 is still a
                         // success answer carrying that status.
                         if (!status.isValid()) {
                             return reply(BridgeAnswer::failure(
                                 QStringLiteral("request failed: %1").arg(network_reply->errorString())));
                         }
                         reply(BridgeAnswer::success(response_of(*network_reply, status.toInt())));
                     });
}

}  // namespace pb
