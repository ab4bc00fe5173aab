#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace pb {

// Called after the new contents are written and synced to a temporary file and before
// that file is renamed over the old one; returning false abandons the write. Tests use
// it to fail or end the process at exactly that moment.
using BeforeRename = std::function<bool()>;

// Replaces the file at path with bytes so that a crash at any moment leaves either the
// old file or the new one, never a torn one. Nothing on success, else why it failed.
std::optional<QString> write_file_atomically(const QString& path, const QByteArray& bytes,
                                             const BeforeRename& before_rename = {});

}  // namespace pb
