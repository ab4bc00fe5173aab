#include "sqlite_connection.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace pb::service {
namespace {

constexpr int busy_timeout_ms = 5000;

[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// $1, $2, … become SQLite's own numbered parameters ?1, ?2, …
std::string sqlite_sql(std::string_view sql)
{
    std::string out(sql);
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '$' && out[i + 1] >= '0' && out[i + 1] <= '9')
            out[i] = '?';
    }
    return out;
}

void bind(sqlite3* db, sqlite3_stmt* stmt, int index, const Value& v)
{
    int rc = SQLITE_OK;
    if (v.is_null())
        rc = sqlite3_bind_null(stmt, index);
    else if (const std::int64_t* i = v.integer())
        rc = sqlite3_bind_int64(stmt, index, *i);
    else if (const double* d = v.real())
        rc = sqlite3_bind_double(stmt, index, *d);
    else if (const std::string* t = v.text())
        rc = sqlite3_bind_text(stmt, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else if (const Blob* b = v.blob())
        rc = sqlite3_bind_blob(stmt, index, b->bytes.data(), static_cast<int>(b->bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(db, "bind failed");
}

Value column(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return Value(Blob{std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))});
    }
    case SQLITE_NULL: return Value(nullptr);
    default: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Value(std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
    }
    }
}

// Leaves a cached statement ready for its next use, however the run ended.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file)
{
    // Without this, every allocation inside SQLite takes one process-wide mutex to keep
    // statistics nobody reads, and the worker threads queue on it. It only takes effect
    // before SQLite's first use in the process.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DatabaseError("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(db_, busy_timeout_ms);
    use_write_ahead_log();
    // NORMAL sync with WAL: a crash of the process loses nothing committed; only a power
    // loss can drop the last transactions, and never corrupts the file.
    run_script("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    sqlite3_wal_hook(db_, committed, this);
}

// In place of SQLite's automatic checkpoint, which a hook of our own turns off: the same,
// with the length settable per connection.
int SqliteConnection::committed(void* self, sqlite3* db, const char* name, int frames)
{
    auto& c = *static_cast<SqliteConnection*>(self);
    c.log_frames_ = static_cast<std::size_t>(frames);
    if (c.log_frames_ >= c.checkpoint_at_)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// Connections opening a new file together all try to switch it to WAL; SQLite answers
// the losers SQLITE_BUSY at once, without its busy handler (it would deadlock waiting),
// so they wait here until the winner is done, as long as the busy timeout.
void SqliteConnection::use_write_ahead_log()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_timeout_ms);
    while (true) {
        const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        if (rc != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline)
            fail(db_, "cannot switch to WAL");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SqliteConnection::~SqliteConnection()
{
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteConnection::statement(std::string_view sql)
{
    const auto found = statements_.find(std::string(sql));
    if (found != statements_.end())
        return found->second;
    const std::string text = sqlite_sql(sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        fail(db_, "prepare failed");
    statements_.emplace(std::string(sql), stmt);
    return stmt;
}

Rows SqliteConnection::run(std::string_view sql, std::span<const Value> params)
{
    sqlite3_stmt* stmt = statement(sql);
    ResetOnExit reset{stmt};
    for (std::size_t i = 0; i < params.size(); ++i)
        bind(db_, stmt, static_cast<int>(i + 1), params[i]);
    std::vector<std::vector<Value>> rows;
    while (true) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(db_, "step failed");
        const int columns = sqlite3_column_count(stmt);
        std::vector<Value>& row = rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(column(stmt, i));
    }
    return Rows(std::move(rows));
}

void SqliteConnection::run_script(std::string_view sql)
{
    const std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError("sql failed: " + message);
    }
}

void SqliteConnection::begin()
{
    run_script("BEGIN IMMEDIATE");
}

void SqliteConnection::commit()
{
    run_script("COMMIT");
}

void SqliteConnection::rollback()
{
    run_script("ROLLBACK");
}

}  // namespace pb::service
