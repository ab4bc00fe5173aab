/*
 * Implements a database connection over libpq. run prepares each distinct SQL text once per
 * connection under a generated name, sends blob parameters as binary and all others as text, and
 * turns each result cell into a Value, decoding bytea columns to Blob. Transactions start lazily:
 * while begin_pending_ is set, the next statement sends BEGIN with itself in one pipeline round
 * trip. A commit or rollback of a transaction that ran nothing sends nothing. Every failed result
 * throws DatabaseError with libpq's message.
 */
#include "postgres_connection.h"

#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace pb::service {
namespace {

constexpr Oid bytea_oid = 17;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string error_text(PGconn* conn, const PGresult* result)
{
    // Trailing newlines and spaces are trimmed from libpq's message; an empty message reads as
    // "unknown error".
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? std::string("unknown error") : message;
}

Result checked(PGconn* conn, PGresult* raw)
{
    Result result(raw, &PQclear);
    // A null result counts as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw DatabaseError("postgresql: " + error_text(conn, result.get()));
    return result;
}

Value cell(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return Value(nullptr);
    const char* text = PQgetvalue(result, row, column);
    // Results are in text format, so every column other than bytea, numbers included, comes back
    // as a string. bytea arrives escaped and is decoded to raw bytes.
    if (PQftype(result, column) != bytea_oid)
        return Value(std::string(text, static_cast<std::size_t>(PQgetlength(result, row, column))));
    std::size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (!bytes)
        throw DatabaseError("postgresql: cannot decode a bytea value");
    Value out(Blob{std::string(reinterpret_cast<const char*>(bytes), length)});
    PQfreemem(bytes);
    return out;
}

}  // namespace

PostgresConnection::PostgresConnection(const std::string& url)
{
    // Later keywords win, so a connect_timeout in the URL itself overrides this default.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"5", "parleybird-service", url.c_str(), nullptr};
    // The final 1 lets the URL, passed as dbname, supply the connection settings.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = conn_ ? error_text(conn_, nullptr) : "out of memory";
        PQfinish(conn_);
        throw DatabaseError("cannot connect to PostgreSQL: " + message);
    }
    // With this setting, notices below warning level are not sent to the client.
    run_script("SET client_min_messages = warning");
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(conn_);
}

Rows PostgresConnection::run(std::string_view sql, std::span<const Value> params)
{
    // Numbers go as text and PostgreSQL gives them their column's type; bytes go as binary.
    std::vector<std::string> texts(params.size());
    // texts owns each parameter's bytes, and values only points into it. A null parameter keeps a
    // null pointer, which libpq sends as SQL NULL.
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        if (v.is_null())
            continue;
        if (const std::int64_t* n = v.integer()) {
            texts[i] = std::to_string(*n);
        } else if (const double* d = v.real()) {
            char buffer[32];
            // %.17g prints enough digits for the double to read back exactly.
            std::snprintf(buffer, sizeof buffer, "%.17g", *d);
            texts[i] = buffer;
        } else if (const std::string* t = v.text()) {
            texts[i] = *t;
        } else if (const Blob* b = v.blob()) {
            texts[i] = b->bytes;
            // Format 1 sends the blob as binary, so its bytes need no escaping and may contain
            // zeros.
            formats[i] = 1;
        }
        values[i] = texts[i].data();
        lengths[i] = static_cast<int>(texts[i].size());
    }
    const std::string& name = prepared(sql);
    const Result result = checked(
        conn_, exec_prepared(name, static_cast<int>(params.size()), values.data(), lengths.data(), formats.data()));
    const int row_count = PQntuples(result.get());
    const int column_count = PQnfields(result.get());
    std::vector<std::vector<Value>> rows(static_cast<std::size_t>(row_count));
    for (int r = 0; r < row_count; ++r) {
        rows[static_cast<std::size_t>(r)].reserve(static_cast<std::size_t>(column_count));
        for (int c = 0; c < column_count; ++c)
            rows[static_cast<std::size_t>(r)].push_back(cell(result.get(), r, c));
    }
    return Rows(std::move(rows));
}

PGresult* PostgresConnection::exec_prepared(const std::string& name, int count, const char* const* values,
                                            const int* lengths, const int* formats)
{
    // Without a pending BEGIN, the statement runs alone.
    if (!begin_pending_)
        return PQexecPrepared(conn_, name.c_str(), count, values, lengths, formats, 0);
    begin_pending_ = false;
    // Pipeline mode lets BEGIN and the statement go out in one round trip instead of two.
    if (PQenterPipelineMode(conn_) != 1)
        throw DatabaseError("postgresql: " + error_text(conn_, nullptr));
    PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendQueryPrepared(conn_, name.c_str(), count, values, lengths, formats, 0);
    PQpipelineSync(conn_);
    // BEGIN's result, the statement's, each followed by a null, then the sync; a failed
    // BEGIN makes the statement's result "aborted", which is an error too.
    Result begin(PQgetResult(conn_), &PQclear);
    PQgetResult(conn_);
    PGresult* statement = PQgetResult(conn_);
    PQgetResult(conn_);
    Result sync(PQgetResult(conn_), &PQclear);
    PQexitPipelineMode(conn_);
    // Only BEGIN's failure is checked here. A failed statement result goes back to run, whose
    // checked call throws its error.
    if (!begin || PQresultStatus(begin.get()) != PGRES_COMMAND_OK) {
        PQclear(statement);
        checked(conn_, begin.release());
    }
    return statement;
}

void PostgresConnection::send_pending_begin()
{
    // Scripts call this first, so a transaction whose first statement is a script still begins
    // before it.
    if (std::exchange(begin_pending_, false))
        run_script("BEGIN");
}

void PostgresConnection::commit()
{
    // A transaction that ran nothing never began.
    if (!std::exchange(begin_pending_, false))
        run_script("COMMIT");
}

void PostgresConnection::rollback()
{
    if (!std::exchange(begin_pending_, false))
        run_script("ROLLBACK");
}

const std::string& PostgresConnection::prepared(std::string_view sql)
{
    std::string text(sql);
    const auto found = statements_.find(text);
    if (found != statements_.end())
        return found->second;
    // Names follow the map's size, so each new SQL text on this connection gets a fresh name:
    // pb_1, pb_2 and so on. The map returns the same name for that text on later calls.
    std::string name = "pb_" + std::to_string(statements_.size() + 1);
    checked(conn_, PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr));
    return statements_.emplace(std::move(text), std::move(name)).first->second;
}

void PostgresConnection::run_script(std::string_view sql)
{
    send_pending_begin();
    const std::string text(sql);
    checked(conn_, PQexec(conn_, text.c_str()));
}

bool PostgresConnection::usable() const
{
    // A pipeline left open by a failure would refuse every later statement.
    return PQstatus(conn_) == CONNECTION_OK && PQpipelineStatus(conn_) == PQ_PIPELINE_OFF;
}

std::string PostgresConnection::describe() const
{
    return std::string("postgresql://") + PQhost(conn_) + ":" + PQport(conn_) + "/" + PQdb(conn_);
}

}  // namespace pb::service
