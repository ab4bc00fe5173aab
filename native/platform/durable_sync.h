#pragma once

namespace pb {

// Pushes an open file's data to the storage device itself, not only to the OS cache
// (F_FULLFSYNC on macOS, fsync elsewhere). True on success.
bool sync_to_storage(int fd);

}  // namespace pb
