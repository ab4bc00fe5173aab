#include "platform/credential_store.h"

#include "platform/facility_args.h"

#include <qt6keychain/keychain.h>

namespace pb {
namespace {

Result<QString> entry_arg(const QJsonObject& args) {
    auto entry = string_arg(args, QStringLiteral("entry"));
    static const QStringList entries{QStringLiteral("apiKey"), QStringLiteral("password"), QStringLiteral("previousApiKey")};
    if (entry.is_ok() && !entries.contains(entry.value())) {
        return Result<QString>::err(
            QStringLiteral("unknown credential entry: %1 (expected apiKey, password or previousApiKey)").arg(entry.value()));
    }
    return entry;
}

QString job_error(const QKeychain::Job& job, const QString& action, const QString& entry) {
    const QString reason = job.error() == QKeychain::NoBackendAvailable
                               ? QStringLiteral("no credential store is available (%1)").arg(job.errorString())
                               : job.errorString();
    return QStringLiteral("could not %1 the %2 credential in the system credential store: %3").arg(action, entry, reason);
}

// Runs one keychain job and answers from it when it finishes; the job deletes itself.
void run(QKeychain::Job* job, const QString& action, const QString& entry, FacilityReply reply,
         std::function<QJsonValue(QKeychain::Job&)> value_of) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(entry);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [action, entry, reply = std::move(reply), value_of = std::move(value_of)](QKeychain::Job* done) {
                         // An absent entry reads as null and is already deleted.
                         if (done->error() == QKeychain::EntryNotFound) return reply(BridgeAnswer::success());
                         if (done->error() != QKeychain::NoError) {
                             return reply(BridgeAnswer::failure(job_error(*done, action, entry)));
                         }
                         reply(BridgeAnswer::success(value_of(*done)));
                     });
    job->start();
}

QJsonValue nothing(QKeychain::Job&) { return QJsonValue::Null; }

}  // namespace

CredentialStore::CredentialStore(QString service) : service_(std::move(service)) {}

void CredentialStore::get(const QJsonObject& args, FacilityReply reply) const {
    const auto entry = entry_arg(args);
    if (!entry.is_ok()) return reply(BridgeAnswer::failure(entry.error()));
    run(new QKeychain::ReadPasswordJob(service_), QStringLiteral("read"), entry.value(), std::move(reply),
        [](QKeychain::Job& job) { return QJsonValue(static_cast<QKeychain::ReadPasswordJob&>(job).textData()); });
}

void CredentialStore::set(const QJsonObject& args, FacilityReply reply) const {
    const auto entry = entry_arg(args);
    if (!entry.is_ok()) return reply(BridgeAnswer::failure(entry.error()));
    const auto secret = string_arg(args, QStringLiteral("secret"));
    if (!secret.is_ok()) return reply(BridgeAnswer::failure(secret.error()));
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setTextData(secret.value());
    run(job, QStringLiteral("store"), entry.value(), std::move(reply), nothing);
}

void CredentialStore::remove(const QJsonObject& args, FacilityReply reply) const {
    const auto entry = entry_arg(args);
    if (!entry.is_ok()) return reply(BridgeAnswer::failure(entry.error()));
    run(new QKeychain::DeletePasswordJob(service_), QStringLiteral("delete"), entry.value(), std::move(reply), nothing);
}

}  // namespace pb
