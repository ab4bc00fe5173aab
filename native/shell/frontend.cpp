#include "shell/frontend.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace pb {
namespace {

// The built page lives in the binary's resources under this prefix (see CMakeLists).
constexpr char kResourceRoot[] = ":/frontend";
const QByteArray kScheme = QByteArrayLiteral("parleybird");
constexpr char kHost[] = "app";

// Module scripts are refused unless served with a JavaScript type, so the types of the
// files Vite writes are fixed here rather than left to the system's MIME database.
QByteArray mime_type(const QString& path) {
    static const QHash<QString, QByteArray> known = {
        {"html", "text/html"},       {"js", "text/javascript"}, {"mjs", "text/javascript"},
        {"css", "text/css"},         {"json", "application/json"}, {"svg", "image/svg+xml"},
        {"png", "image/png"},        {"woff2", "font/woff2"},   {"woff", "font/woff"},
        {"ico", "image/x-icon"},     {"wasm", "application/wasm"},
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    const auto it = known.constFind(suffix);
    return it != known.cend() ? *it : QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

class FrontendSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QUrl url = job->requestUrl();
        if (job->requestMethod() != "GET" || url.host() != QLatin1String(kHost)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        QString path = QDir::cleanPath(url.path());
        if (path.isEmpty() || path == QLatin1String("/")) {
            path = QStringLiteral("/index.html");
        }
        // cleanPath keeps a leading "..", which would step out of the page's folder.
        if (!path.startsWith('/') || path.contains(QLatin1String(".."))) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto* file = new QFile(QLatin1String(kResourceRoot) + path, job);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(mime_type(path), file);
    }
};

// The pages reach the network only through the http.fetch facility and its allow-list;
// a request a page makes itself (fetch, an image, a script) must not go around it.
class PageRequestGuard final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1String(kScheme) || scheme == QLatin1String("data") || scheme == QLatin1String("blob")) {
            return;
        }
#ifdef PARLEYBIRD_DEV_SERVER
        if (url.host() == QLatin1String("localhost") && url.port() == 1420) {
            return;
        }
#endif
        info.block(true);
    }
};

}  // namespace

QUrl frontend_url(const QString& route) {
#ifdef PARLEYBIRD_DEV_SERVER
    QUrl url(QStringLiteral("http://localhost:1420/"));
#else
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(QLatin1String(kHost));
    url.setPath(QStringLiteral("/index.html"));
#endif
    url.setFragment(QLatin1Char('/') + route);
    return url;
}

void register_frontend_scheme() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure and CORS-enabled so Vite's module scripts (fetched in CORS mode) load, and
    // the page counts as a secure context like the https page it would be elsewhere.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void install_frontend(QWebEngineProfile& profile) {
    profile.installUrlSchemeHandler(kScheme, new FrontendSchemeHandler(&profile));
    profile.setUrlRequestInterceptor(new PageRequestGuard(&profile));
}

}  // namespace pb
