#include "shell/app_icon.h"

namespace pb {

// Compiled into the executable from icons/32x32.png (see CMakeLists).
QIcon default_window_icon() { return QIcon(QStringLiteral(":/icons/32x32.png")); }

}  // namespace pb
