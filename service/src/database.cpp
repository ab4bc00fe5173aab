/*
 * Turns a URL into a DatabaseUrl and keeps a pool of connections bounded by max_connections_.
 * connection() hands out an idle connection or opens a new one counted in open_count_, waiting on
 * returned_ while the limit is reached; a Lease's destructor hands it back through give_back,
 * which keeps usable connections and frees the slot of the rest. read() wraps SQLite work in
 * BEGIN/COMMIT, and write() goes through the SqliteWriter on SQLite or a Transaction on
 * PostgreSQL.
 */
#include "database.h"

#include "postgres_connection.h"
#include "sqlite_connection.h"

#include <stdexcept>

namespace pb::service {

DatabaseUrl parse_database_url(const std::string& url)
{
    DatabaseUrl out;
    // rfind(prefix, 0) == 0 tests for a prefix; substr(7) drops the seven characters of "sqlite:",
    // so "sqlite:/data/s.db" gives "/data/s.db".
    if (url.rfind("sqlite:", 0) == 0) {
        out.sqlite_file = url.substr(7);
        if (out.sqlite_file.empty())
            throw std::invalid_argument("sqlite: needs a file, as in sqlite:/var/lib/parleybird/service.db");
        return out;
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        out.dialect = Dialect::postgresql;
        out.postgres_url = url;
        return out;
    }
    throw std::invalid_argument("the database must be sqlite:PATH or a postgresql:// URL");
}

// A max_connections of 0 is raised to 1, so connection() can always open at least one.
Database::Database(const DatabaseUrl& url, std::size_t max_connections)
    : url_(url), max_connections_(std::max<std::size_t>(max_connections, 1))
{
    // Connecting once at start makes a wrong URL fail here rather than on the first request.
    std::unique_ptr<Connection> first = open();
    if (url_.dialect == Dialect::postgresql)
        description_ = static_cast<PostgresConnection&>(*first).describe();
    else
        description_ = "sqlite:" + url_.sqlite_file.string();
    // The first connection counts against the limit and starts out idle.
    ++open_count_;
    idle_.push_back(std::move(first));
    if (url_.dialect == Dialect::sqlite)
        sqlite_writer_ = std::make_unique<SqliteWriter>(
            [file = url_.sqlite_file] { return std::make_unique<SqliteConnection>(file); });
}

std::unique_ptr<Connection> Database::open() const
{
    if (url_.dialect == Dialect::postgresql)
        return std::make_unique<PostgresConnection>(url_.postgres_url);
    return std::make_unique<SqliteConnection>(url_.sqlite_file);
}

Database::Lease Database::connection()
{
    {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [this] { return !idle_.empty() || open_count_ < max_connections_; });
        if (!idle_.empty()) {
            std::unique_ptr<Connection> c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
        // The slot is reserved under the lock, but the connection opens after the lock is
        // released, so a slow connect does not block other threads.
        ++open_count_;
    }
    try {
        return Lease(*this, open());
    } catch (...) {
        // A failed open frees the reserved slot and wakes a waiting thread before the error
        // propagates.
        give_back(nullptr);
        throw;
    }
}

void Database::read(const std::function<void(Connection&)>& work)
{
    Lease c = connection();
    if (url_.dialect == Dialect::postgresql) {
        work(*c);
        return;
    }
    c->run("BEGIN");
    try {
        work(*c);
    } catch (...) {
        try {
            c->run("ROLLBACK");
        } catch (const DatabaseError&) {
            // SQLite already ended the transaction along with the failed statement.
        }
        throw;
    }
    c->run("COMMIT");
}

void Database::write(const std::function<void(Connection&)>& work)
{
    if (sqlite_writer_) {
        sqlite_writer_->write(work);
        return;
    }
    // PostgreSQL takes concurrent writers itself, each in a transaction of its own.
    Lease c = connection();
    Transaction tx(*c);
    work(*c);
    tx.commit();
}

std::unique_ptr<SqliteWriter::Expected> Database::expect_write()
{
    if (!sqlite_writer_)
        return nullptr;
    return std::make_unique<SqliteWriter::Expected>(*sqlite_writer_);
}

void Database::give_back(std::unique_ptr<Connection> c)
{
    {
        std::lock_guard lock(mutex_);
        // A null or unusable connection is dropped, freeing its slot for a fresh open.
        if (c && c->usable())
            idle_.push_back(std::move(c));
        else
            --open_count_;
    }
    returned_.notify_one();
}

Database::Lease::~Lease()
{
    owner_.give_back(std::move(c_));
}

bool Database::reachable()
{
    try {
        Lease c = connection();
        c->run("SELECT 1");
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

std::string Database::description() const
{
    return description_;
}

}  // namespace pb::service
