#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pb {

// Installs a verified update package (.tar.gz) over target: the running executable, or
// the .app bundle on macOS. The package is unpacked into a temporary folder beside target
// (same file system), then its entry named like target (or its only top-level entry)
// replaces target by a rename. Nothing on success, else why; on failure target is left as
// it was.
std::optional<QString> install_update_package(const QByteArray& package, const QString& target);

// What the updater replaces in the running installation.
QString running_install_target();

}  // namespace pb
