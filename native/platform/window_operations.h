#pragma once

#include "platform/facility_registry.h"

namespace pb {

// The window.* operations: on the calling window, or on the one `label` names. A window
// that does not exist makes them no-ops (queries answer false).
void register_window_operations(FacilityRegistry& registry);

}  // namespace pb
