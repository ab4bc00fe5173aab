#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pb {

// Starts program with arguments once this process has ended (so the new instance can
// take the global shortcut and the store), then asks this process to quit. Nothing on
// success, else why the new process could not be started.
std::optional<QString> relaunch(const QString& program, const QStringList& arguments);

}  // namespace pb
