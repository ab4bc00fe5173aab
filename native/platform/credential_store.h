#pragma once

#include "platform/facility_registry.h"

#include <QString>

namespace pb {

// The account's secrets in the system credential store (Keychain on macOS, Secret Service
// on Linux) under the service name ai.parleybird.app. Only the entries "apiKey" and
// "password" exist. There is no plaintext fallback: without a credential store every
// operation fails with a clear error. Secrets never appear in an error text or a log.
class CredentialStore {
public:
    explicit CredentialStore(QString service);

    // `{entry}` -> the secret, or null when there is none.
    void get(const QJsonObject& args, FacilityReply reply) const;
    // `{entry, secret}` -> null.
    void set(const QJsonObject& args, FacilityReply reply) const;
    // `{entry}` -> null; deleting an absent entry is not an error.
    void remove(const QJsonObject& args, FacilityReply reply) const;

private:
    QString service_;
};

}  // namespace pb
