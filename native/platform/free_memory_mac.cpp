/*
 * Asks every macOS malloc zone to release all the free memory it holds.
 */
#include "platform/free_memory.h"

#include <malloc/malloc.h>

namespace pb {

void return_free_memory() { malloc_zone_pressure_relief(nullptr, 0); }

}  // namespace pb
