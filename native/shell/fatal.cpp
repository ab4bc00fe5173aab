/*
 * Prints the prefixed message to stderr and exits without any cleanup.
 */
#include "shell/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace pb {

void fatal(const QString& message) {
    std::fprintf(stderr, "parleybird: %s\n", message.toLocal8Bit().constData());
    // Flushes every output stream, because _Exit does not.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace pb
