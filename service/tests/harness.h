#pragma once

#include "clock.h"
#include "http_json.h"
#include "server.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pb::service::testing {

class FakeClock final : public WallClock {
public:
    std::int64_t now() const override { return now_.load(); }
    void advance_days(std::int64_t days) { now_ += days * 86400; }
    void set(std::int64_t seconds) { now_ = seconds; }

private:
    std::atomic<std::int64_t> now_{1'800'000'000};  // 2027-01-15, mid-day UTC
};

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The database a test's services share: SQLite in a folder of its own or, when this run
// has a PostgreSQL server (PB_TEST_POSTGRES_URL_FILE names the file with its URL), a
// fresh schema and role on it. Removed with everything in it.
class TestDatabase {
public:
    enum class Backend { under_test, sqlite };
    explicit TestDatabase(Backend backend = Backend::under_test);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    static bool postgres();
    const std::string& url() const { return url_; }
    // The sealing key every instance on this database is given, and a file holding it.
    const std::string& key() const { return key_; }
    std::filesystem::path key_file() const { return dir_.path() / "sealing.key"; }
    // PostgreSQL only: refuses (or allows again) every connection of this database's
    // role, and ends the open ones, as when the server goes away.
    void cut_off(bool off) const;

private:
    TempDir dir_;
    std::string url_;
    std::string role_;  // PostgreSQL: the schema and role of this database
    std::string key_;
};

// The server's address from PB_TEST_POSTGRES_URL_FILE, as a superuser; empty without one.
std::string postgres_admin_url();

struct Reply {
    int status = 0;
    Json body;
    std::string raw;
};

// The real service on an ephemeral loopback port, with a fresh data folder and a fake clock.
class TestService {
public:
    // Without a shared database: a database of its own (with SQLite, in its data folder).
    // start_up: the provider settings the service starts with, as its flags give them.
    explicit TestService(std::string operator_password = "", const TestDatabase* shared = nullptr,
                         ProviderSettings start_up = {});
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    Reply get(const std::string& path, const std::string& key = "") const;
    // body is sent as it is, so tests can send malformed JSON.
    Reply post(const std::string& path, const std::string& body, const std::string& key = "") const;
    Reply post(const std::string& path, const Json& body, const std::string& key = "") const;

    std::string register_account() const;
    // A creator with the given voice, owned by key's account.
    void add_creator(const std::string& key, const std::string& id, const std::string& voice_traits = "",
                     const std::string& banned_words = "") const;
    std::string suggest(const std::string& key, const std::string& creator_id, const std::string& message,
                        const std::string& fan_id = "desktop_session") const;

    FakeClock& clock() { return *clock_; }
    // The log so far, after waiting (up to two seconds) for at least that many lines: a
    // request's line is written just after its answer is sent.
    std::vector<std::string> log_lines(std::size_t at_least = 0) const;
    int port() const { return port_; }
    const std::filesystem::path& data_dir() const { return dir_.path(); }

private:
    TempDir dir_;
    std::unique_ptr<TestDatabase> own_database_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    mutable std::mutex log_mutex_;
    std::vector<std::string> log_;
    std::unique_ptr<Service> service_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace pb::service::testing
