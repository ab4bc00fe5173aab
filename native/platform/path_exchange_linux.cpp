#include "platform/path_exchange.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace pb {

std::optional<QString> exchange_paths(const QString& first, const QString& second) {
    if (::renameat2(AT_FDCWD, first.toUtf8().constData(), AT_FDCWD, second.toUtf8().constData(), RENAME_EXCHANGE) == 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace pb
