#pragma once

#include "clock.h"
#include "drafter.h"

#include <filesystem>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace pb::service {

// Requests one connection may carry before the server closes it. cpp-httplib's default
// of 5 makes clients race the close under load (spurious read failures); a client's
// connection is still released after 5 s idle.
constexpr std::size_t keep_alive_max_count = 100;

struct ServiceOptions {
    std::filesystem::path data_dir;
    // Empty: /login is disabled. Wiped once hashed.
    std::string operator_password;
    // Null: the system clock.
    std::shared_ptr<const WallClock> clock;
    // Null: one line per call on stderr.
    LogSink log;
    int threads = 16;
};

// The whole service on one cpp-httplib server: open the data folder, bind, run until stopped.
class Service {
public:
    explicit Service(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Port 0 picks a free port; answers the bound port. Throws when the address is taken.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when serving failed.
    bool run();
    void stop();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace pb::service
