#pragma once

#include "platform/facility_registry.h"
#include "platform/settings_store.h"

namespace pb {

// The store.* operations on the one store both windows share.
void register_store_operations(FacilityRegistry& registry, SettingsStore& store);

}  // namespace pb
