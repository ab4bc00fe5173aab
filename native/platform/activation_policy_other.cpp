#include "platform/activation_policy.h"

namespace pb {

// Linux and Windows window managers have no per-process Dock presence to switch, and
// activate a window that asks for focus (QWidget::activateWindow) on their own.
void set_activation_policy(ActivationPolicy) {}

void activate_application() {}

void make_key_window(QWindow&) {}

}  // namespace pb
