#pragma once

#include "common/result.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace pb {

enum class ArgType {
    text,           // a JSON string, required
    flag,           // a JSON boolean, required
    optional_text,  // a string; absent or null means none
    optional_flag,  // a boolean; absent or null means false
    optional_number,  // a number; absent or null means none
};

struct ArgSpec {
    QString key;
    ArgType type;
};

// A command's arguments after conversion: every declared key is known to hold a value of
// its declared type, so the accessors cannot fail.
class CommandArgs {
public:
    QString text(const QString& key) const { return values_.value(key).toString(); }
    bool flag(const QString& key) const { return values_.value(key).toBool(false); }
    std::optional<QString> optional_text(const QString& key) const;
    std::optional<double> optional_number(const QString& key) const;

private:
    friend Result<CommandArgs> convert_arguments(const QString& command, const std::vector<ArgSpec>& specs,
                                                 const QJsonObject& arguments);
    QJsonObject values_;
};

// Checks every declared argument in order; the first one missing or of the wrong JSON
// type gives an error text naming the argument, the command and the expected type.
// Keys that are not declared are ignored.
Result<CommandArgs> convert_arguments(const QString& command, const std::vector<ArgSpec>& specs,
                                      const QJsonObject& arguments);

}  // namespace pb
