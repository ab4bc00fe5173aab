#pragma once

#include "bridge/script_runner.h"
#include "common/result.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace pb {

extern const QString CHAT_DUMP_SCRIPT;
extern const std::array<QString, 58> FAN_LINE_BLOCKLIST;

// The exclusion set is taken lazily: the chat reader copies it only after the dump.
using ExclusionSource = std::function<QStringList()>;

bool infloww_is_frontmost(ScriptRunner& scripts);
QString read_infloww_chat_text(ScriptRunner& scripts);
Result<QString> read_infloww_chat_text_result(ScriptRunner& scripts);

// Splits at line feeds; a CR before the LF belongs to the break; a final LF adds no line.
QStringList split_snapshot_lines(const QString& snapshot);
std::optional<QString> pick_last_fan_line(const QString& snapshot, const QStringList& exclusions);

// The command's six errors, in order: the strict read's three, then
// "infloww_empty_snapshot" / "infloww_not_frontmost", then "infloww_no_fan_line".
Result<QString> read_infloww_fan_line(ScriptRunner& scripts, const ExclusionSource& exclusions);

}  // namespace pb
