/*
 * Runs the service. main parses the command line and, unless the migrate subcommand was given,
 * gathers the operator password, database URL, sealing key and provider settings from flags and
 * environment variables. Usage errors print the usage text and exit with 2; other exceptions exit
 * with 1. migrate brings the target schema up to date and copies rows between two databases. serve
 * binds, starts a thread that waits for stop signals, and runs until stopped.
 */
#include "copy_data.h"
#include "database.h"
#include "keys.h"
#include "migrations.h"
#include "options.h"
#include "server.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace pb::service;

int migrate(const CommandLine& cli)
{
    DatabaseUrl from_url;
    DatabaseUrl to_url;
    try {
        // A malformed URL exits with 2, like the other usage errors, before either database is
        // opened.
        from_url = parse_database_url(cli.migrate_from);
        to_url = parse_database_url(cli.migrate_to);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "parleybird-service: %s\n", e.what());
        return 2;
    }
    // A missing SQLite source is reported before any database is opened.
    if (from_url.dialect == Dialect::sqlite && !std::filesystem::exists(from_url.sqlite_file)) {
        std::fprintf(stderr, "parleybird-service: no database at %s\n", from_url.sqlite_file.c_str());
        return 1;
    }
    Database from(from_url, 1);
    Database to(to_url, 1);
    // The target's schema must exist before rows are copied into it; the source is read as it is.
    migrate_schema(*to.connection());
    const std::vector<CopyCount> counts = copy_data(*from.connection(), *to.connection());
    std::printf("copied from %s to %s (new / in the source):\n", from.description().c_str(), to.description().c_str());
    for (const CopyCount& c : counts)
        std::printf("  %-12s %8lld / %lld\n", c.table.c_str(), static_cast<long long>(c.copied),
                    static_cast<long long>(c.found));
    return 0;
}

int serve(const CommandLine& cli, std::string password, std::string database_url, std::string key,
          ProviderSettings provider)
{
    // SIGINT and SIGTERM are taken by one thread that stops the server cleanly; every
    // other thread inherits the blocked mask.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // This must come before the Service and its threads are created, since each thread takes its
    // signal mask from the thread that creates it.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    Service service({cli.data_dir, std::move(database_url), std::move(key), std::move(password), nullptr, nullptr,
                     cli.threads, std::move(provider)});
    const int port = service.bind(cli.host, cli.port);
    std::thread([&service, stop_signals] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        // The first SIGINT or SIGTERM stops the server, which makes service.run below return.
        service.stop();
    }).detach();
    std::fprintf(stderr, "parleybird-service listening on http://%s:%d (data: %s, database: %s)\n", cli.host.c_str(),
                 port, cli.data_dir.c_str(), service.database().c_str());
    if (!is_loopback(cli.host))
        std::fprintf(stderr, "warning: %s is reachable from other machines and this service speaks plain HTTP; "
                             "put a TLS proxy in front of it\n",
                     cli.host.c_str());
    if (!service.run()) {
        std::fprintf(stderr, "parleybird-service: serving stopped with an error\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Key generation and hashing need libsodium set up, so this comes before anything that can
    // fail.
    init_sodium();
    CommandLine cli;
    std::string password;
    std::string database_url;
    std::string key;
    ProviderSettings provider;
    try {
        cli = parse_command_line(std::vector<std::string>(argv + 1, argv + argc),
                                 default_data_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
        if (cli.help) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        if (!cli.migrate) {
            password = operator_password(cli, std::getenv(password_env));
            database_url = pb::service::database_url(cli, std::getenv(database_env));
            key = sealing_key(cli, database_url, std::getenv(key_env));
            provider = start_up_provider(cli, std::getenv(provider_key_env));
        }
    } catch (const UsageError& e) {
        std::fprintf(stderr, "parleybird-service: %s\n\n%s", e.what(), usage().c_str());
        return 2;
    }

    // Everything the service writes (database, key file) is for its own user only.
    umask(077);
    try {
        if (cli.migrate)
            return migrate(cli);
        return serve(cli, std::move(password), std::move(database_url), std::move(key), std::move(provider));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parleybird-service: %s\n", e.what());
        return 1;
    }
}
