#pragma once

#include "bridge/script_runner.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace pb {

// Starts `program` (searched on PATH) with `arguments` and no standard input, captures
// both streams whole and waits for it to end, at most `limit`. A child that outlives the
// limit is killed; like a child that dies from a signal, it counts as a finished run with
// a non-zero status and a line on standard error saying what happened.
ScriptRun run_child_process(const QString& program, const QStringList& arguments,
                            std::chrono::milliseconds limit);

}  // namespace pb
