#pragma once

namespace pb {

// Hands the heap's free pages back to the system. Start-up and each use of the panel
// leave freed memory inside the allocator, which it keeps for reuse and which counts as
// the app's own while it idles.
void return_free_memory();

}  // namespace pb
