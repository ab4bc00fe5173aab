/*
 * Sends each script's UTF-8 bytes to a waiting osascript, bounded by SCRIPT_TIME_LIMIT.
 */
#include "bridge/spare_osascript_runner.h"

namespace pb {

SpareOsascriptRunner::SpareOsascriptRunner() : spare_(QStringLiteral("osascript"), {}) {}

ScriptRun SpareOsascriptRunner::run(const QString& script) {
    return spare_.run(script.toUtf8(), SCRIPT_TIME_LIMIT);
}

}  // namespace pb
