#pragma once

#include "sql.h"

#include <string>
#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace pb::service {

// One connection to PostgreSQL through libpq. Transactions run at READ COMMITTED; the
// store takes row locks where a decision depends on rows another instance may be adding.
class PostgresConnection final : public Connection {
public:
    // url: a postgresql:// URL or a libpq connection string.
    explicit PostgresConnection(const std::string& url);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    Dialect dialect() const override { return Dialect::postgresql; }
    using Connection::run;
    Rows run(std::string_view sql, std::span<const Value> params) override;
    void run_script(std::string_view sql) override;
    // BEGIN waits for the transaction's first statement and goes with it, in one round trip.
    void begin() override { begin_pending_ = true; }
    void commit() override;
    void rollback() override;
    bool usable() const override;

    // host:port/database, without user or password, for the start-up line.
    std::string describe() const;

private:
    // The name of sql's prepared statement on this connection, prepared on first use: the
    // server then parses and plans each statement once per connection, not once per run.
    const std::string& prepared(std::string_view sql);

    // Sends BEGIN now, when what comes next cannot go with it.
    void send_pending_begin();
    // PQexecPrepared, preceded by BEGIN in one pipeline when a transaction waits to begin.
    pg_result* exec_prepared(const std::string& name, int count, const char* const* values, const int* lengths,
                             const int* formats);

    pg_conn* conn_ = nullptr;
    bool begin_pending_ = false;
    std::unordered_map<std::string, std::string> statements_;
};

}  // namespace pb::service
