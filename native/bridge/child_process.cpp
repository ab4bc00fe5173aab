#include "bridge/child_process.h"

#include <QProcess>

#include <utility>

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

// The outcome of a started child, once it has ended or been stopped at `limit`.
ScriptRun finish(QProcess& process, std::chrono::milliseconds limit) {
    const QString& program = process.program();
    if (!process.waitForStarted(-1)) {
        return ScriptRun::launch_failed(process.errorString());
    }
    // waitForFinished keeps draining both pipes (and feeding standard input) while it
    // waits, so large outputs cannot block the child.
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

// Started and not ended: a child that failed to start or died while it waited is no use.
bool waiting(QProcess& process) {
    return process.waitForStarted(-1) && !process.waitForFinished(0);
}

}  // namespace

ScriptRun run_child_process(const QString& program, const QStringList& arguments,
                            std::chrono::milliseconds limit) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    return finish(process, limit);
}

SpareChildProcess::SpareChildProcess(QString program, QStringList arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {}

SpareChildProcess::~SpareChildProcess() {
    if (spare_) {
        spare_->kill();
        spare_->waitForFinished(-1);
    }
}

void SpareChildProcess::prepare() {
    if (!spare_) {
        spare_ = start();
    }
}

ScriptRun SpareChildProcess::run(const QByteArray& input, std::chrono::milliseconds limit) {
    std::unique_ptr<QProcess> process = std::move(spare_);
    if (!process || !waiting(*process)) {
        process = start();
    }
    process->write(input);
    process->closeWriteChannel();
    ScriptRun run = finish(*process, limit);
    spare_ = start();
    return run;
}

std::unique_ptr<QProcess> SpareChildProcess::start() const {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program_);
    process->setArguments(arguments_);
    process->start();
    return process;
}

}  // namespace pb
