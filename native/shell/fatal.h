#pragma once

#include <QString>

namespace pb {

// Ends the process at once with `message` on standard error and a non-zero status:
// start-up failures and threads that cannot start leave nothing worth saving.
[[noreturn]] void fatal(const QString& message);

}  // namespace pb
