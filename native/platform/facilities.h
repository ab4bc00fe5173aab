#pragma once

#include "platform/facility_registry.h"
#include "platform/updater.h"

#include <QString>
#include <QStringList>

namespace pb {

// Registers every facility operation the pages may call (the capability list), in the
// start-up order: link opener, clipboard, key-value store, HTTP fetch, process, updater.
// Called once on the main thread after the QApplication exists.
void register_facilities(FacilityRegistry& registry);

// Where the facilities keep and find things; tests point them at their own folders,
// servers and keys.
struct FacilitySettings {
    QString store_folder;        // holds settings.json
    QStringList http_allow_list;
    QString credential_service;  // the credential store's service name
    UpdaterSettings updater;
};

// The built-in values: the per-user app data folder, the built-in allow-list, endpoint
// and key, the running executable (or bundle) as the update target.
FacilitySettings built_in_facility_settings();

void register_facilities(FacilityRegistry& registry, const FacilitySettings& settings);

}  // namespace pb
