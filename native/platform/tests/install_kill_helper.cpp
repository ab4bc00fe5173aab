// Stands in for the app while it installs an update, and is killed the hard way (SIGKILL,
// as by kill -9 or a power cut) when the install reaches the named step.
//   pb_install_kill_helper PACKAGE TARGET STEP
#include "platform/update_installer.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    const char* stop_at = argv[3];
    const auto error = pb::install_update_package(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), [stop_at](const char* step) {
        if (std::strcmp(step, stop_at) != 0) return;
        std::printf("%s\n", step);
        std::fflush(stdout);
        std::raise(SIGKILL);
    });
    std::fprintf(stderr, "never reached %s: %s\n", stop_at, error ? qPrintable(*error) : "installed");
    return 1;
}
