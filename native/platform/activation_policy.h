#pragma once

class QWindow;

namespace pb {

// The process-wide macOS activation policy: regular shows a Dock icon and the
// application menu, accessory leaves only the menu-bar icon. Other systems have no such
// switch, so there it does nothing. Failures are not reported: callers ignore them.
enum class ActivationPolicy { regular, accessory };

void set_activation_policy(ActivationPolicy policy);

// Makes this process the active application, so that its key window gets the keyboard
// even while another application (Infloww) was in front. macOS only; elsewhere the
// window manager activates a window that asks for focus.
void activate_application();

// Orders the window front and makes it the key window of the application.
void make_key_window(QWindow& window);

}  // namespace pb
