#include "platform/durable_sync.h"

#include <unistd.h>

namespace pb {

bool sync_to_storage(int fd) { return ::fsync(fd) == 0; }

}  // namespace pb
