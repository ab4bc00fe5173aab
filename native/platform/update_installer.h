#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pb {

// Installs a verified update package (.tar.gz file) over target: the running executable,
// or the .app bundle on macOS. The package is unpacked into a folder beside target (same
// file system); its entry named like target (or its only top-level entry) then takes
// target's place in one atomic rename (a file) or exchange (a bundle). At every moment
// target names a whole app, old or new, so a crash or kill at any step leaves one that
// starts. The replaced app stays beside it as previous_install(target) until the new one
// has started (discard_previous_install). Nothing on success, else why; on failure target
// is left as it was.
//
// step, when given, hears the name of each step as it is reached ("unpacking",
// "unpacked", "previous kept", "swapped"), so tests can stop the process between them.
std::optional<QString> install_update_package(const QString& package_file, const QString& target,
                                              const std::function<void(const char* step)>& step = {});

QString previous_install(const QString& target);

// Removes the download and unpacking folders that a killed update left beside target.
void remove_update_leftovers(const QString& target);

// Called once the new version runs: the app it replaced is no longer needed.
void discard_previous_install(const QString& target);

// What the updater replaces in the running installation.
QString running_install_target();

}  // namespace pb
