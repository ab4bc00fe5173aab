#include "platform/updater.h"

#include "platform/minisign.h"
#include "platform/update_installer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace pb {
namespace {

const QString download_event = QStringLiteral("updater://download");

// Why a finished reply is not a 200 answer, or nothing.
std::optional<QString> reply_failure(QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return reply.errorString();
    if (status.toInt() != 200) {
        return QStringLiteral("the server answered %1 %2")
            .arg(status.toInt())
            .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    if (reply.error() != QNetworkReply::NoError) return reply.errorString();
    return std::nullopt;
}

}  // namespace

Updater::Updater(QNetworkAccessManager& network, UpdaterSettings settings)
    : network_(network), settings_(std::move(settings)) {}

void Updater::check(FacilityReply reply) {
    QNetworkReply* answer = network_.get(QNetworkRequest(QUrl(settings_.endpoint)));
    QObject::connect(answer, &QNetworkReply::finished, answer, [this, answer, reply = std::move(reply)] {
        answer->deleteLater();
        if (auto failure = reply_failure(*answer)) {
            return reply(BridgeAnswer::failure(QStringLiteral("update check failed: %1").arg(*failure)));
        }
        const auto manifest = read_update_manifest(answer->readAll(), settings_.platform, settings_.current_version);
        if (!manifest.is_ok()) return reply(BridgeAnswer::failure(QStringLiteral("update check failed: %1").arg(manifest.error())));
        offer_ = manifest.value();
        if (!offer_) return reply(BridgeAnswer::success());
        reply(BridgeAnswer::success(QJsonObject{{QStringLiteral("version"), offer_->version},
                                                {QStringLiteral("currentVersion"), settings_.current_version},
                                                {QStringLiteral("notes"), offer_->notes},
                                                {QStringLiteral("pubDate"), offer_->pub_date}}));
    });
}

void Updater::download_and_install(const FacilityCaller& caller, FacilityReply reply) {
    if (!offer_) return reply(BridgeAnswer::failure(QStringLiteral("no update to install: check for an update first")));
    if (installing_) return reply(BridgeAnswer::failure(QStringLiteral("an update is already being installed")));
    installing_ = true;
    const UpdateOffer offer = *offer_;
    QNetworkReply* download = network_.get(QNetworkRequest(offer.url));

    struct Progress {
        QByteArray data;
        bool started = false;
    };
    auto progress = std::make_shared<Progress>();
    auto emit_started = [download, progress, send = caller.send_event] {
        if (progress->started) return;
        progress->started = true;
        const QVariant length = download->header(QNetworkRequest::ContentLengthHeader);
        send(download_event, QJsonObject{{QStringLiteral("event"), QStringLiteral("Started")},
                                         {QStringLiteral("contentLength"),
                                          length.isValid() ? QJsonValue(length.toLongLong()) : QJsonValue(QJsonValue::Null)}});
    };
    auto take_chunk = [download, progress, emit_started, send = caller.send_event] {
        if (download->bytesAvailable() <= 0) return;
        emit_started();
        const QByteArray chunk = download->readAll();
        progress->data += chunk;
        send(download_event, QJsonObject{{QStringLiteral("event"), QStringLiteral("Progress")},
                                         {QStringLiteral("chunkLength"), chunk.size()}});
    };
    QObject::connect(download, &QNetworkReply::readyRead, download, take_chunk);
    QObject::connect(download, &QNetworkReply::finished, download,
                     [this, download, progress, emit_started, take_chunk, offer, send = caller.send_event, reply = std::move(reply)] {
                         download->deleteLater();
                         installing_ = false;
                         take_chunk();
                         if (auto failure = reply_failure(*download)) {
                             return reply(BridgeAnswer::failure(QStringLiteral("update download failed: %1").arg(*failure)));
                         }
                         const QVariant length = download->header(QNetworkRequest::ContentLengthHeader);
                         if (length.isValid() && length.toLongLong() != progress->data.size()) {
                             return reply(BridgeAnswer::failure(QStringLiteral("update download truncated: received %1 of %2 bytes")
                                                                    .arg(progress->data.size())
                                                                    .arg(length.toLongLong())));
                         }
                         emit_started();
                         send(download_event, QJsonObject{{QStringLiteral("event"), QStringLiteral("Finished")}});
                         install(progress->data, offer, reply);
                     });
}

void Updater::install(const QByteArray& package, const UpdateOffer& offer, const FacilityReply& reply) {
    const auto key = MinisignPublicKey::parse(settings_.public_key);
    if (!key.is_ok()) return reply(BridgeAnswer::failure(QStringLiteral("update refused: %1").arg(key.error())));
    if (auto invalid = verify_minisign(package, offer.signature, key.value())) {
        return reply(BridgeAnswer::failure(QStringLiteral("update refused: %1").arg(*invalid)));
    }
    if (auto failure = install_update_package(package, settings_.install_target)) {
        return reply(BridgeAnswer::failure(QStringLiteral("update install failed: %1").arg(*failure)));
    }
    offer_.reset();
    reply(BridgeAnswer::success());
}

}  // namespace pb
