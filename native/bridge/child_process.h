#pragma once

#include "bridge/script_runner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QProcess;

namespace pb {

// Starts `program` (searched on PATH) with `arguments` and no standard input, captures
// both streams whole and waits for it to end, at most `limit`. A child that outlives the
// limit is killed; like a child that dies from a signal, it counts as a finished run with
// a non-zero status and a line on standard error saying what happened.
ScriptRun run_child_process(const QString& program, const QStringList& arguments,
                            std::chrono::milliseconds limit);

// A child of `program` started before it is needed and left waiting on its standard
// input, for programs that act on their whole input once it ends: a run then costs no
// process start. Each run uses the waiting child (or a fresh one when it died meanwhile)
// and starts the next one once it has finished. Not thread-safe, and the children belong
// to the thread that starts them: use one object from one thread only.
//
// The waiting child holds only the read end of a pipe whose write end is ours, so when
// this process ends, however it ends, the child reads an empty input and ends too.
class SpareChildProcess {
public:
    SpareChildProcess(QString program, QStringList arguments);
    // Kills the waiting child.
    ~SpareChildProcess();
    SpareChildProcess(const SpareChildProcess&) = delete;
    SpareChildProcess& operator=(const SpareChildProcess&) = delete;

    // Starts the waiting child unless there is one.
    void prepare();
    // Writes `input`, ends the input and waits like run_child_process, with the same
    // outcomes for a child that cannot start, dies or outlives `limit`.
    ScriptRun run(const QByteArray& input, std::chrono::milliseconds limit);

private:
    std::unique_ptr<QProcess> start() const;

    QString program_;
    QStringList arguments_;
    std::unique_ptr<QProcess> spare_;
};

}  // namespace pb
