#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace pb {

// A value or one plain error text: the only failure shape the native side has.
template <class T>
class Result {
public:
    static Result ok(T value) { return Result(std::move(value), {}); }
    static Result err(QString error) { return Result(std::nullopt, std::move(error)); }

    bool is_ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    const QString& error() const { return error_; }

private:
    Result(std::optional<T> value, QString error) : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    QString error_;
};

}  // namespace pb
