/*
 * Builds the two kinds of ScriptRun and runs an AppleScript text through osascript as a
 * time-bounded child process.
 */
#include "bridge/script_runner.h"

#include "bridge/child_process.h"

#include <utility>

namespace pb {

// A failed launch keeps exit_status 0 and both streams empty, so callers must check launched
// before reading them.
ScriptRun ScriptRun::launch_failed(QString reason) {
    ScriptRun run;
    run.launched = false;
    run.launch_error = std::move(reason);
    return run;
}

ScriptRun ScriptRun::finished(int status, QByteArray out, QByteArray err) {
    ScriptRun run;
    run.launched = true;
    run.exit_status = status;
    run.stdout_bytes = std::move(out);
    run.stderr_bytes = std::move(err);
    return run;
}

ScriptRun run_osascript(const QString& script) {
    return run_osascript(script, SCRIPT_TIME_LIMIT);
}

ScriptRun run_osascript(const QString& script, std::chrono::milliseconds limit) {
    return run_child_process(QStringLiteral("osascript"), {QStringLiteral("-e"), script}, limit);
}

}  // namespace pb
