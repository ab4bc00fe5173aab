#pragma once

#include "common/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pb {

// Reading a page's arguments: a missing or wrongly typed one fails with a text naming it.
Result<QString> string_arg(const QJsonObject& args, const QString& name);
Result<double> number_arg(const QJsonObject& args, const QString& name);
// Nothing when the argument is absent, null or of the type; else the error naming it.
std::optional<QString> optional_arg_error(const QJsonObject& args, const QString& name, QJsonValue::Type type);
// The label of the window an operation is about: "label" when given, else the caller's.
Result<QString> window_label_arg(const QJsonObject& args, const QString& caller_label);

}  // namespace pb
