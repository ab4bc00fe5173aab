#pragma once

#include "sql.h"

#include <filesystem>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pb::service {

// One SQLite connection in WAL mode: readers never wait for a writer.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::filesystem::path& file);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Dialect dialect() const override { return Dialect::sqlite; }
    using Connection::run;
    Rows run(std::string_view sql, std::span<const Value> params) override;
    void run_script(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool usable() const override { return true; }

    // Frames in the write-ahead log after this connection's last commit.
    std::size_t log_frames() const { return log_frames_; }
    // The log's length at which a commit of this connection also copies it into the
    // database file (SQLite's own default: 1000 frames).
    void checkpoint_at(std::size_t frames) { checkpoint_at_ = frames; }

private:
    static int committed(void* self, sqlite3* db, const char* name, int frames);
    void use_write_ahead_log();
    sqlite3_stmt* statement(std::string_view sql);

    sqlite3* db_ = nullptr;
    // Prepared once per connection, by the SQL text.
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::size_t log_frames_ = 0;
    std::size_t checkpoint_at_ = 1000;
};

}  // namespace pb::service
