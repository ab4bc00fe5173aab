/*
 * Runs the two requests behind the updater facility: check fetches and parses the release
 * manifest, and download_and_install streams the offered package to a file beside the install
 * target, then verifies and installs it. check stores the offer in offer_, which
 * download_and_install needs, and a successful install clears it. Each request gets a shared
 * Abandon that timers and size checks use to abort the reply; the finished handler then reports
 * that reason in place of the error the abort leaves on the reply. installing_ keeps a second
 * download from starting while one is running.
 */
#include "platform/updater.h"

#include "platform/minisign.h"
#include "platform/update_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace pb {
namespace {

const QString download_event = QStringLiteral("updater://download");
// A manifest is a few hundred bytes; an answer far beyond that is not one.
constexpr qint64 manifest_limit = 1024 * 1024;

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

// Gives up a request with a reason; the reason, once set, is what the caller is told.
struct Abandon {
    QNetworkReply* reply;
    QString reason;

    // Only the first reason is kept and only the first call aborts; a later call, such as a timer
    // firing after an oversize abort, changes nothing.
    void operator()(const QString& why) {
        if (!reason.isEmpty()) return;
        reason = why;
        reply->abort();
    }
};

// Example: 15000 ms gives "15" and 2500 ms gives "2.5".
QString seconds(int ms) { return QString::number(ms / 1000.0, 'g', 3); }

}  // namespace

Updater::Updater(QNetworkAccessManager& network, UpdaterSettings settings)
    : network_(network), settings_(std::move(settings)) {}

void Updater::check(FacilityReply reply) {
    // Without an endpoint the failure is answered at once and no request is made.
    if (settings_.endpoint.isEmpty()) return reply(BridgeAnswer::failure(QString::fromLatin1(kUpdatesNotSetUp)));
    QNetworkReply* answer = network_.get(QNetworkRequest(QUrl(settings_.endpoint)));
    auto abandon = std::make_shared<Abandon>(Abandon{answer, {}});
    // The timer has answer as its context, so it cannot fire once the reply has been deleted;
    // check_limit_ms covers the whole request, body included.
    QTimer::singleShot(settings_.check_limit_ms, answer, [abandon, limit = settings_.check_limit_ms] {
        (*abandon)(QStringLiteral("no answer from the update server within %1 s").arg(seconds(limit)));
    });
    // The limit is checked while the body arrives, so an oversized answer is cut off before it is
    // read whole.
    QObject::connect(answer, &QNetworkReply::downloadProgress, answer, [abandon](qint64 received, qint64) {
        if (received > manifest_limit) (*abandon)(QStringLiteral("the update server's answer is too large"));
    });
    QObject::connect(answer, &QNetworkReply::finished, answer, [this, answer, abandon, reply = std::move(reply)] {
        answer->deleteLater();
        // An abandoned request reports its own reason, not the abort error the reply then carries.
        const auto failure = abandon->reason.isEmpty() ? reply_failure(*answer) : std::optional(abandon->reason);
        if (failure) return reply(BridgeAnswer::failure(QStringLiteral("update check failed: %1").arg(*failure)));
        const auto manifest = read_update_manifest(answer->readAll(), settings_.platform, settings_.current_version);
        if (!manifest.is_ok()) return reply(BridgeAnswer::failure(QStringLiteral("update check failed: %1").arg(manifest.error())));
        // The stored offer is replaced on every successful check, by nothing when no newer release
        // exists.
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
    const UpdateOffer offer = *offer_;

    // The package goes to disk beside the app it replaces: never held in memory whole,
    // and unpacked on the same file system.
    remove_update_leftovers(settings_.install_target);
    auto staging = std::make_shared<QTemporaryDir>(
        QDir(QFileInfo(settings_.install_target).absolutePath()).filePath(QStringLiteral(".parleybird-download-XXXXXX")));
    auto file = std::make_shared<QFile>(staging->filePath(QStringLiteral("update.tar.gz")));
    if (!staging->isValid() || !file->open(QIODevice::WriteOnly)) {
        return reply(BridgeAnswer::failure(QStringLiteral("update download failed: cannot write beside %1").arg(settings_.install_target)));
    }
    // Set only once the file is open, so the early failures above never leave installing_ stuck.
    installing_ = true;
    QNetworkReply* download = network_.get(QNetworkRequest(offer.url));
    // Qt buffers no more than this before the data is taken to the file.
    download->setReadBufferSize(256 * 1024);
    auto abandon = std::make_shared<Abandon>(Abandon{download, {}});
    // The stall timer is a child of download and is restarted by every chunk, so it fires only
    // after stall_limit_ms with nothing received.
    auto stall = new QTimer(download);
    stall->setSingleShot(true);
    QObject::connect(stall, &QTimer::timeout, download, [abandon, limit = settings_.stall_limit_ms] {
        (*abandon)(QStringLiteral("the download stalled: nothing received for %1 s").arg(seconds(limit)));
    });
    stall->start(settings_.stall_limit_ms);

    // Started is sent at most once, before the first Progress or before Finished, whichever comes
    // first.
    auto started = std::make_shared<bool>(false);
    auto emit_started = [download, started, offer, send = caller.send_event] {
        if (*started) return;
        *started = true;
        // The server's Content-Length is used when present, else the size the release announced.
        const QVariant length = download->header(QNetworkRequest::ContentLengthHeader);
        send(download_event, QJsonObject{{QStringLiteral("event"), QStringLiteral("Started")},
                                         {QStringLiteral("contentLength"), length.isValid() ? length.toLongLong() : offer.size}});
    };
    const QString too_large = QStringLiteral("the download is larger than the %1 bytes the release announced").arg(offer.size);
    // A declared length above the announced size aborts before any of the body is read.
    QObject::connect(download, &QNetworkReply::metaDataChanged, download, [download, abandon, offer, too_large] {
        const QVariant length = download->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > offer.size) (*abandon)(too_large);
    });
    // Each chunk is counted against offer.size before it is written, so the file never exceeds it
    // even when the server sends no length. Example: size 1000, 900 bytes on disk and a 200-byte
    // chunk make 1100, which aborts.
    auto take_chunk = [download, abandon, file, stall, offer, too_large, emit_started, send = caller.send_event] {
        // Once abandoned, or with nothing buffered, no data is taken; the call from the finished
        // handler then does nothing.
        if (!abandon->reason.isEmpty() || download->bytesAvailable() <= 0) return;
        stall->start();
        const QByteArray chunk = download->readAll();
        if (file->size() + chunk.size() > offer.size) return (*abandon)(too_large);
        if (file->write(chunk) != chunk.size()) return (*abandon)(QStringLiteral("cannot write the download: %1").arg(file->errorString()));
        emit_started();
        send(download_event, QJsonObject{{QStringLiteral("event"), QStringLiteral("Progress")},
                                         {QStringLiteral("chunkLength"), chunk.size()}});
    };
    QObject::connect(download, &QNetworkReply::readyRead, download, take_chunk);
    QObject::connect(download, &QNetworkReply::finished, download,
                     [this, download, abandon, staging, file, emit_started, take_chunk, offer, send = caller.send_event,
                      reply = std::move(reply)] {
                         download->deleteLater();
                         // Data still buffered when finished arrives is taken before the file is
                         // closed, so the size check sees all of it.
                         take_chunk();
                         file->close();
                         const BridgeAnswer answer = finish_download(*download, abandon->reason, file->fileName(), offer, [&] {
                             emit_started();
                             send(download_event, QJsonObject{{QStringLiteral("event"), QStringLiteral("Finished")}});
                         });
                         // The downloaded package is deleted whatever the result, and installing_
                         // is cleared before the reply so that a retry can start.
                         staging->remove();
                         installing_ = false;
                         reply(answer);
                     });
}

BridgeAnswer Updater::finish_download(QNetworkReply& download, const QString& abandoned, const QString& package_file,
                                      const UpdateOffer& offer, const std::function<void()>& finished) {
    // An abandon reason wins over reply_failure, just as in check.
    const auto failure = abandoned.isEmpty() ? reply_failure(download) : std::optional(abandoned);
    if (failure) return BridgeAnswer::failure(QStringLiteral("update download failed: %1").arg(*failure));
    const qint64 received = QFileInfo(package_file).size();
    // Only an exact match goes on to verification; since take_chunk already stops anything longer,
    // a mismatch here means fewer bytes, e.g. "received 900 of 1000 bytes".
    if (received != offer.size) {
        return BridgeAnswer::failure(QStringLiteral("update download truncated: received %1 of %2 bytes").arg(received).arg(offer.size));
    }
    // Finished is sent only for a complete download, before verification and install.
    finished();
    return install(package_file, offer);
}

BridgeAnswer Updater::install(const QString& package_file, const UpdateOffer& offer) {
    // The key is parsed on every install; a bad key refuses the update before the package is
    // opened.
    const auto key = MinisignPublicKey::parse(settings_.public_key);
    if (!key.is_ok()) return BridgeAnswer::failure(QStringLiteral("update refused: %1").arg(key.error()));
    // Verified before anything is unpacked; mapped, not read, so a large package is
    // never copied into memory.
    QFile package(package_file);
    // map returns null when it cannot map the file, and a failed open skips mapping, so both end
    // in the failure below.
    uchar* bytes = package.open(QIODevice::ReadOnly) ? package.map(0, package.size()) : nullptr;
    if (!bytes) return BridgeAnswer::failure(QStringLiteral("update refused: cannot read the download: %1").arg(package.errorString()));
    // fromRawData wraps the mapped bytes without copying them, so they are valid only until the
    // unmap below.
    const auto invalid = verify_minisign(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), package.size()), offer.signature, key.value());
    package.unmap(bytes);
    if (invalid) return BridgeAnswer::failure(QStringLiteral("update refused: %1").arg(*invalid));
    // No step callback is passed, so the installer runs without reporting its steps.
    if (auto failure = install_update_package(package_file, settings_.install_target)) {
        return BridgeAnswer::failure(QStringLiteral("update install failed: %1").arg(*failure));
    }
    // The offer is cleared only after a successful install; after a failed one the same offer can
    // be downloaded again without a new check.
    offer_.reset();
    return BridgeAnswer::success();
}

}  // namespace pb
