#include "platform/update_installer.h"

#include <QCoreApplication>
#include <QDir>

namespace pb {

// The executable sits in NAME.app/Contents/MacOS; the whole bundle is what gets replaced.
QString running_install_target() { return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")); }

}  // namespace pb
