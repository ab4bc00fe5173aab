#pragma once

#include "platform/facility_registry.h"

namespace pb {

// Registers every facility operation the pages may call (the capability list), in the
// start-up order: link opener, clipboard, key-value store, HTTP fetch, process, updater.
// Called once on the main thread after the QApplication exists.
void register_facilities(FacilityRegistry& registry);

}  // namespace pb
