#include "platform/update_installer.h"

#include <QCoreApplication>

namespace pb {

// An AppImage runs from a mount; the file to replace is the image itself.
QString running_install_target() {
    const QString image = qEnvironmentVariable("APPIMAGE");
    return image.isEmpty() ? QCoreApplication::applicationFilePath() : image;
}

}  // namespace pb
