#pragma once

#include "sql.h"
#include "sqlite_writer.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pb::service {

// Where the data lives: "sqlite:PATH" or a "postgresql://" (or "postgres://") URL.
struct DatabaseUrl {
    Dialect dialect = Dialect::sqlite;
    std::filesystem::path sqlite_file;
    std::string postgres_url;
};

// Throws std::invalid_argument for anything else.
DatabaseUrl parse_database_url(const std::string& url);

// A pool of connections to one database, opened as needed up to max_connections; the
// service sizes it to its worker threads, so a request never waits for one.
class Database {
public:
    Database(const DatabaseUrl& url, std::size_t max_connections);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A connection for one piece of work; back to the pool at the end of its scope
    // (or closed, when it lost its server).
    class Lease {
    public:
        Lease(Database& owner, std::unique_ptr<Connection> c) : owner_(owner), c_(std::move(c)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() const { return *c_; }
        Connection* operator->() const { return c_.get(); }

    private:
        Database& owner_;
        std::unique_ptr<Connection> c_;
    };

    Lease connection();
    // Runs work on one connection: on SQLite in one read transaction, so its statements
    // share one snapshot and one look at the write-ahead log; on PostgreSQL statement by
    // statement, each seeing what was committed when it ran (a transaction would only
    // add round trips).
    void read(const std::function<void(Connection&)>& work);
    // Runs work in a write transaction that is committed before this returns (on SQLite,
    // one shared with the writes queued beside it); throws what work threw (its writes
    // undone) or why the commit failed.
    void write(const std::function<void(Connection&)>& work);
    // Announces a write the caller will make soon, held until then: on SQLite, a commit
    // waits a moment for announced writes so they share it. Nothing on PostgreSQL, which
    // commits concurrent writers side by side.
    std::unique_ptr<SqliteWriter::Expected> expect_write();
    Dialect dialect() const { return url_.dialect; }
    // True when a connection answers a trivial query now.
    bool reachable();
    // The database without credentials, for the start-up line.
    std::string description() const;

private:
    std::unique_ptr<Connection> open() const;
    void give_back(std::unique_ptr<Connection> c);

    DatabaseUrl url_;
    std::size_t max_connections_;
    // SQLite takes one writer at a time: this process's writers queue in it rather than in
    // SQLite's busy handler, whose sleeps would stretch every waiting request (the busy
    // timeout still covers writers in other processes).
    std::unique_ptr<SqliteWriter> sqlite_writer_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_count_ = 0;
    std::string description_;
};

}  // namespace pb::service
