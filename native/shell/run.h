#pragma once

namespace pb {

// Assembles the application and runs it until it exits; the process ends with the
// application's exit status. Fatal start-up failures end it with a message on stderr.
[[noreturn]] void run(int argc, char** argv);

}  // namespace pb
