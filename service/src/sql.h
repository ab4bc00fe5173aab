#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pb::service {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Blob {
    std::string bytes;
};

// A value bound to a statement parameter or read from a result column.
class Value {
public:
    Value(std::nullptr_t) {}
    Value(std::int64_t v) : data_(v) {}
    Value(int v) : data_(std::int64_t{v}) {}
    Value(double v) : data_(v) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(Blob v) : data_(std::move(v)) {}
    Value(const std::optional<std::string>& v)
    {
        if (v)
            data_ = *v;
    }

    bool is_null() const { return std::holds_alternative<std::monostate>(data_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&data_); }
    const double* real() const { return std::get_if<double>(&data_); }
    const std::string* text() const { return std::get_if<std::string>(&data_); }
    const Blob* blob() const { return std::get_if<Blob>(&data_); }

private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> data_;
};

// A statement's whole result, read before the connection is used again.
class Rows {
public:
    explicit Rows(std::vector<std::vector<Value>> rows = {}) : rows_(std::move(rows)) {}

    // Moves to the next row; false when there is none.
    bool next() { return ++at_ < rows_.size(); }
    bool empty() const { return rows_.empty(); }
    std::size_t size() const { return rows_.size(); }

    std::string text(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    bool is_null(int column) const { return cell(column).is_null(); }
    const Value& cell(int column) const;

private:
    std::vector<std::vector<Value>> rows_;
    std::size_t at_ = static_cast<std::size_t>(-1);
};

enum class Dialect { sqlite, postgresql };

// One connection to the database. SQL is written once for both dialects, with numbered
// parameters ($1, $2, …); values only ever enter it through those parameters.
class Connection {
public:
    virtual ~Connection() = default;

    virtual Dialect dialect() const = 0;
    virtual Rows run(std::string_view sql, std::span<const Value> params) = 0;
    Rows run(std::string_view sql, std::initializer_list<Value> params = {})
    {
        return run(sql, std::span<const Value>(params.begin(), params.size()));
    }
    // Several statements without parameters (schema changes).
    virtual void run_script(std::string_view sql) = 0;
    // Starts a transaction that will write; ends with commit() or rollback().
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // False once the connection cannot be used again (the server went away).
    virtual bool usable() const = 0;
};

// Commits at commit(); rolls back if left without it (an exception on the way).
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.begin(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& c_;
    bool done_ = false;
};

}  // namespace pb::service
