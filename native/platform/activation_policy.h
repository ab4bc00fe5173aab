#pragma once

namespace pb {

// The process-wide macOS activation policy: regular shows a Dock icon and the
// application menu, accessory leaves only the menu-bar icon. Other systems have no such
// switch, so there it does nothing. Failures are not reported: callers ignore them.
enum class ActivationPolicy { regular, accessory };

void set_activation_policy(ActivationPolicy policy);

}  // namespace pb
