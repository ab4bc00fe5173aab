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

struct ServiceOptions {
    std::filesystem::path data_dir;
    // "sqlite:PATH" or a postgresql:// URL; empty: SQLite in the data folder.
    std::string database_url;
    // The key that seals the provider's API key (32 bytes; wiped once read). Empty: the
    // data folder's own key file. Every instance on one database needs the same key.
    std::string sealing_key;
    // Empty: /login is disabled. Wiped once hashed.
    std::string operator_password;
    // Null: the system clock.
    std::shared_ptr<const WallClock> clock;
    // Null: one line per call on stderr.
    LogSink log;
    int threads = 16;
    // The provider until /config saves settings of its own; empty: offline only.
    ProviderSettings provider;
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
    // The database, without credentials.
    std::string database() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace pb::service
