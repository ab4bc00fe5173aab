#include "options.h"
#include "server.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    using namespace pb::service;
    CommandLine cli;
    std::string password;
    try {
        cli = parse_command_line(std::vector<std::string>(argv + 1, argv + argc),
                                 default_data_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
        if (cli.help) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        password = operator_password(cli, std::getenv(password_env));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "parleybird-service: %s\n\n%s", e.what(), usage().c_str());
        return 2;
    }

    // Everything the service writes (database, key file) is for its own user only.
    umask(077);

    // SIGINT and SIGTERM are taken by one thread that stops the server cleanly; every
    // other thread inherits the blocked mask.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    try {
        Service service({cli.data_dir, std::move(password), nullptr, nullptr, cli.threads});
        const int port = service.bind(cli.host, cli.port);
        std::thread([&service, stop_signals] {
            int signal = 0;
            sigwait(&stop_signals, &signal);
            service.stop();
        }).detach();
        std::fprintf(stderr, "parleybird-service listening on http://%s:%d (data: %s)\n", cli.host.c_str(), port,
                     cli.data_dir.c_str());
        if (!is_loopback(cli.host))
            std::fprintf(stderr, "warning: %s is reachable from other machines and this service speaks plain HTTP; "
                                 "put a TLS proxy in front of it\n",
                         cli.host.c_str());
        if (!service.run()) {
            std::fprintf(stderr, "parleybird-service: serving stopped with an error\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parleybird-service: %s\n", e.what());
        return 1;
    }
    return 0;
}
