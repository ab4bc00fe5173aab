/*
 * Converts a command's JSON arguments into a CommandArgs checked against the command's declared
 * specs, and reads optional values back out. convert_arguments walks the specs in declared order.
 * It skips optional keys that are absent or null, and stops at the first value whose JSON type
 * differs from the single type its ArgType maps to. Each accepted value is copied into the
 * result's private object, so the accessors need no error path. A skipped optional key simply
 * reads as none.
 */
#include "commands/command_args.h"

#include <QJsonValue>

namespace pb {
namespace {

// These kinds may be missing or null; every other kind is required.
bool is_optional(ArgType type) {
    return type == ArgType::optional_text || type == ArgType::optional_flag || type == ArgType::optional_number;
}

// QJsonValue stores every JSON number as Double, so that is the one type optional_number accepts.
// The final return is reached only for a value outside the listed enumerators.
QJsonValue::Type json_type_of(ArgType type) {
    switch (type) {
    case ArgType::text:
    case ArgType::optional_text: return QJsonValue::String;
    case ArgType::flag:
    case ArgType::optional_flag: return QJsonValue::Bool;
    case ArgType::optional_number: return QJsonValue::Double;
    }
    return QJsonValue::Undefined;
}

QString describe_expected(ArgType type) {
    switch (type) {
    case ArgType::text: return QStringLiteral("a string");
    case ArgType::flag: return QStringLiteral("a boolean");
    case ArgType::optional_text: return QStringLiteral("a string or null");
    case ArgType::optional_flag: return QStringLiteral("a boolean or null");
    case ArgType::optional_number: return QStringLiteral("a number or null");
    }
    return {};
}

// Words used for the value that was found; Undefined falls through to "nothing".
QString describe_found(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

}  // namespace

// A key skipped as absent or null was never stored, so it reads as nullopt here.
std::optional<QString> CommandArgs::optional_text(const QString& key) const {
    const QJsonValue value = values_.value(key);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<double> CommandArgs::optional_number(const QString& key) const {
    const QJsonValue value = values_.value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return value.toDouble();
}

Result<CommandArgs> convert_arguments(const QString& command, const std::vector<ArgSpec>& specs,
                                      const QJsonObject& arguments) {
    CommandArgs converted;
    for (const ArgSpec& spec : specs) {
        const QJsonValue value = arguments.value(spec.key);
        // Null counts as absent only for optional kinds. For a required kind, null falls through
        // to the type check and is reported as, for example, "expected a string, got null".
        const bool absent = value.isUndefined() || value.isNull();
        if (absent && is_optional(spec.type)) {
            continue;
        }
        // Example: spec {"text", text} with {"text": 5} gives "invalid args `text` for command
        // `paste_text`: expected a string, got a number", while a missing "text" gives "missing
        // required key, expected a string". Later specs are not checked.
        if (value.type() != json_type_of(spec.type)) {
            const QString problem = value.isUndefined()
                                        ? QStringLiteral("missing required key, expected %1")
                                              .arg(describe_expected(spec.type))
                                        : QStringLiteral("expected %1, got %2")
                                              .arg(describe_expected(spec.type), describe_found(value));
            return Result<CommandArgs>::err(
                QStringLiteral("invalid args `%1` for command `%2`: %3").arg(spec.key, command, problem));
        }
        // Only declared keys are copied, so undeclared ones vanish here.
        converted.values_.insert(spec.key, value);
    }
    return Result<CommandArgs>::ok(std::move(converted));
}

}  // namespace pb
