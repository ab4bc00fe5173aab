#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Starts "osascript" from PATH with exactly "-e" and the script, captures both streams.
ScriptRun run_osascript(const QString& script);

// The real runner: run_osascript.
class OsascriptRunner final : public ScriptRunner {
public:
    ScriptRun run(const QString& script) override { return run_osascript(script); }
};

}  // namespace pb
