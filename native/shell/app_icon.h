#pragma once

#include <QIcon>

namespace pb {

// The application's default window icon (32 × 32), also the tray image.
QIcon default_window_icon();

}  // namespace pb
