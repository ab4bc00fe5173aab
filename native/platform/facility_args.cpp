/*
 * Checks the JSON arguments a page sends with a facility call and turns a missing or wrongly typed
 * one into an error text that names it. Facility handlers call these helpers before they use any
 * argument.
 */
#include "platform/facility_args.h"

namespace pb {
namespace {

QString argument_error(const QString& name, const QString& expected) {
    return QStringLiteral("argument '%1' must be %2").arg(name, expected);
}

// Any other type, including Undefined and Null, reads as "null".
QString type_name(QJsonValue::Type type) {
    switch (type) {
        case QJsonValue::String: return QStringLiteral("a string");
        case QJsonValue::Double: return QStringLiteral("a number");
        case QJsonValue::Bool: return QStringLiteral("a boolean");
        case QJsonValue::Object: return QStringLiteral("an object");
        case QJsonValue::Array: return QStringLiteral("an array");
        default: return QStringLiteral("null");
    }
}

}  // namespace

// A missing argument fails the same way as a wrongly typed one: both {"url": 5} and {} give
// "argument 'url' must be a string".
Result<QString> string_arg(const QJsonObject& args, const QString& name) {
    const QJsonValue value = args.value(name);
    if (!value.isString()) return Result<QString>::err(argument_error(name, type_name(QJsonValue::String)));
    return Result<QString>::ok(value.toString());
}

Result<double> number_arg(const QJsonObject& args, const QString& name) {
    const QJsonValue value = args.value(name);
    if (!value.isDouble()) return Result<double>::err(argument_error(name, type_name(QJsonValue::Double)));
    return Result<double>::ok(value.toDouble());
}

std::optional<QString> optional_arg_error(const QJsonObject& args, const QString& name, QJsonValue::Type type) {
    const QJsonValue value = args.value(name);
    if (value.isUndefined() || value.isNull() || value.type() == type) return std::nullopt;
    return argument_error(name, type_name(type));
}

// A "label" that is present but is not a string fails through string_arg instead of falling back
// to the caller's label.
Result<QString> window_label_arg(const QJsonObject& args, const QString& caller_label) {
    const QJsonValue value = args.value(QStringLiteral("label"));
    if (value.isUndefined() || value.isNull()) return Result<QString>::ok(caller_label);
    return string_arg(args, QStringLiteral("label"));
}

}  // namespace pb
