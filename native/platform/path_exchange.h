#pragma once

#include <QString>

#include <optional>

namespace pb {

// Swaps what two paths on one file system name, in one step: at no moment does either
// path name nothing or a half-moved folder. Nothing on success, else why.
std::optional<QString> exchange_paths(const QString& first, const QString& second);

}  // namespace pb
