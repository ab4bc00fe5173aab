#include "platform/activation_policy.h"

namespace pb {

// Linux and Windows window managers have no per-process Dock presence to switch.
void set_activation_policy(ActivationPolicy) {}

}  // namespace pb
