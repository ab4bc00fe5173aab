#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace pb {

// One run of an AppleScript text: launch failed (with the OS's reason) or finished.
struct ScriptRun {
    bool launched = false;
    QString launch_error;  // set when !launched
    int exit_status = 0;
    QByteArray stdout_bytes;
    QByteArray stderr_bytes;

    static ScriptRun launch_failed(QString reason);
    static ScriptRun finished(int status, QByteArray out, QByteArray err);
};

// Seam for everything that runs scripts, so sequences can be tested with a recording fake.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    virtual ScriptRun run(const QString& script) = 0;
};

// How long one script may run. Commands run on the GUI thread, so a script that hangs
// (System Events waiting on an unresponsive Infloww, a permission prompt nobody answers)
// would freeze the program. The chat dump of a large window takes a few seconds; 30 s is
// far beyond any healthy run. A run cut short counts as finished with a non-zero status
// and says so on standard error, so callers report it as a script error.
inline constexpr std::chrono::milliseconds SCRIPT_TIME_LIMIT{30'000};

// Starts "osascript" from PATH with exactly "-e" and the script, captures both streams.
ScriptRun run_osascript(const QString& script);
ScriptRun run_osascript(const QString& script, std::chrono::milliseconds limit);

// The real runner: run_osascript.
class OsascriptRunner final : public ScriptRunner {
public:
    ScriptRun run(const QString& script) override { return run_osascript(script); }
};

}  // namespace pb
