#pragma once

#include "platform/facility_registry.h"
#include "platform/update_manifest.h"

#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace pb {

struct UpdaterSettings {
    QString endpoint;         // GET, answers the release manifest; empty: no update channel
    QString public_key;       // minisign public key
    QString current_version;  // the running version
    QString platform;         // e.g. "linux-x86_64"
    QString install_target;   // executable or .app bundle to replace
    int check_limit_ms = 15000;  // the whole check, answer included
    int stall_limit_ms = 30000;  // a download that receives nothing for this long is given up
};

// What a build without an update endpoint answers, without any request.
inline constexpr char kUpdatesNotSetUp[] = "updates are not set up for this build";

// Checks the endpoint for a newer release and installs it after its minisign signature
// verified against the built-in key. Main thread only.
class Updater {
public:
    Updater(QNetworkAccessManager& network, UpdaterSettings settings);

    // -> null, or {version, currentVersion, notes, pubDate}; remembers the offer.
    void check(FacilityReply reply);
    // Downloads the offer found by the last check into a file beside the install target
    // (no longer than the size the manifest gives), verifies it and installs it, sending
    // "updater://download" Started / Progress / Finished to the caller.
    void download_and_install(const FacilityCaller& caller, FacilityReply reply);

private:
    BridgeAnswer finish_download(QNetworkReply& download, const QString& abandoned, const QString& package_file,
                                 const UpdateOffer& offer, const std::function<void()>& finished);
    BridgeAnswer install(const QString& package_file, const UpdateOffer& offer);

    QNetworkAccessManager& network_;
    UpdaterSettings settings_;
    std::optional<UpdateOffer> offer_;
    bool installing_ = false;
};

}  // namespace pb
