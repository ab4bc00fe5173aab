#include "platform/path_exchange.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pb {

// APFS swaps two directory entries atomically with RENAME_SWAP.
std::optional<QString> exchange_paths(const QString& first, const QString& second) {
    if (::renamex_np(first.toUtf8().constData(), second.toUtf8().constData(), RENAME_SWAP) == 0) return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace pb
