#pragma once

#include "platform/facility_registry.h"
#include "platform/update_manifest.h"

#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace pb {

struct UpdaterSettings {
    QString endpoint;         // GET, answers the release manifest
    QString public_key;       // minisign public key
    QString current_version;  // the running version
    QString platform;         // e.g. "linux-x86_64"
    QString install_target;   // executable or .app bundle to replace
};

// Checks the endpoint for a newer release and installs it after its minisign signature
// verified against the built-in key. Main thread only.
class Updater {
public:
    Updater(QNetworkAccessManager& network, UpdaterSettings settings);

    // -> null, or {version, currentVersion, notes, pubDate}; remembers the offer.
    void check(FacilityReply reply);
    // Downloads, verifies and installs the offer found by the last check, sending
    // "updater://download" Started / Progress / Finished to the caller.
    void download_and_install(const FacilityCaller& caller, FacilityReply reply);

private:
    void install(const QByteArray& package, const UpdateOffer& offer, const FacilityReply& reply);

    QNetworkAccessManager& network_;
    UpdaterSettings settings_;
    std::optional<UpdateOffer> offer_;
    bool installing_ = false;
};

}  // namespace pb
