#include "bridge/child_process.h"

#include <QProcess>

namespace pb {

namespace {

// Reported for a child that did not exit on its own; 124 is what timeout(1) uses.
constexpr int kStoppedStatus = 124;
constexpr int kCrashedStatus = 125;

QByteArray with_line(QByteArray stderr_bytes, const QString& line) {
    if (!stderr_bytes.isEmpty() && !stderr_bytes.endsWith('\n')) {
        stderr_bytes.append('\n');
    }
    return stderr_bytes.append(line.toUtf8());
}

}  // namespace

ScriptRun run_child_process(const QString& program, const QStringList& arguments,
                            std::chrono::milliseconds limit) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        return ScriptRun::launch_failed(process.errorString());
    }
    // waitForFinished keeps draining both pipes while it waits, so large outputs cannot
    // block the child.
    if (!process.waitForFinished(static_cast<int>(limit.count()))) {
        process.kill();
        process.waitForFinished(-1);
        const QString detail = QStringLiteral("%1 did not finish within %2 ms and was stopped")
                                   .arg(program)
                                   .arg(limit.count());
        return ScriptRun::finished(kStoppedStatus, process.readAllStandardOutput(),
                                   with_line(process.readAllStandardError(), detail));
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        const QString detail = QStringLiteral("%1 ended abnormally (killed by a signal)").arg(program);
        return ScriptRun::finished(kCrashedStatus, process.readAllStandardOutput(),
                                   with_line(process.readAllStandardError(), detail));
    }
    return ScriptRun::finished(process.exitCode(), process.readAllStandardOutput(),
                               process.readAllStandardError());
}

}  // namespace pb
