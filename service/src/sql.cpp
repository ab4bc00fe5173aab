/*
 * Reads the cells of a fully fetched result as the type the caller asks for, converting between
 * the integer, real, text and blob forms a cell may hold, and rolls back transactions left without
 * a commit. Every accessor goes through cell(), so reading before next() or past the last row
 * throws DatabaseError.
 */
#include "sql.h"

#include <charconv>
#include <cstdlib>

namespace pb::service {

const Value& Rows::cell(int column) const
{
    // at_ starts at the largest size_t, so a read before the first next() is caught here too.
    if (at_ >= rows_.size())
        throw DatabaseError("no current row");
    const std::vector<Value>& row = rows_[at_];
    if (column < 0 || static_cast<std::size_t>(column) >= row.size())
        throw DatabaseError("no column " + std::to_string(column));
    return row[static_cast<std::size_t>(column)];
}

std::string Rows::text(int column) const
{
    const Value& v = cell(column);
    if (const std::string* t = v.text())
        return *t;
    if (const Blob* b = v.blob())
        return b->bytes;
    if (const std::int64_t* i = v.integer())
        return std::to_string(*i);
    if (const double* d = v.real())
        return std::to_string(*d);
    return {};
}

// PostgreSQL answers numbers as text; SQLite answers them typed.
std::int64_t Rows::integer(int column) const
{
    const Value& v = cell(column);
    if (const std::int64_t* i = v.integer())
        return *i;
    // A real is cut toward zero: 2.9 reads as 2.
    if (const double* d = v.real())
        return static_cast<std::int64_t>(*d);
    if (const std::string* t = v.text()) {
        std::int64_t out = 0;
        const auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), out);
        // A partial parse also throws: for "12a", from_chars stops after "12", so end falls short.
        // Empty text throws too.
        if (ec != std::errc() || end != t->data() + t->size())
            throw DatabaseError("not an integer: " + *t);
        return out;
    }
    // Null and blob cells read as 0.
    return 0;
}

double Rows::real(int column) const
{
    const Value& v = cell(column);
    if (const double* d = v.real())
        return *d;
    if (const std::int64_t* i = v.integer())
        return static_cast<double>(*i);
    if (const std::string* t = v.text()) {
        char* end = nullptr;
        const double out = std::strtod(t->c_str(), &end);
        // Empty text passes this check and reads as 0.0.
        if (end != t->c_str() + t->size())
            throw DatabaseError("not a number: " + *t);
        return out;
    }
    return 0;
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            c_.rollback();
        } catch (const DatabaseError&) {
            // The connection is gone; the server rolls back what it never saw committed.
        }
    }
}

void Transaction::commit()
{
    c_.commit();
    // This is set only after the commit succeeded, so a commit that throws still leaves the
    // destructor to roll back.
    done_ = true;
}

}  // namespace pb::service
