#include "platform/durable_sync.h"

#include <fcntl.h>
#include <unistd.h>

namespace pb {

// fsync on macOS only reaches the drive's cache; F_FULLFSYNC asks the drive to flush it.
// Some file systems (network shares) refuse it, and fsync is the best they offer.
bool sync_to_storage(int fd) { return ::fcntl(fd, F_FULLFSYNC) == 0 || ::fsync(fd) == 0; }

}  // namespace pb
