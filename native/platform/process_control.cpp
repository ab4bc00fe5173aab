#include "platform/process_control.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

namespace pb {

std::optional<QString> relaunch(const QString& program, const QStringList& arguments) {
    // The waiting shell gets the program and its arguments as positional parameters, so
    // no path or argument is ever parsed as shell text.
    const QString wait_then_start =
        QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.1; done; exec \"$0\" \"$@\"").arg(QCoreApplication::applicationPid());
    QStringList shell_arguments{QStringLiteral("-c"), wait_then_start, program};
    shell_arguments += arguments;
    QProcess starter;
    starter.setProgram(QStringLiteral("/bin/sh"));
    starter.setArguments(shell_arguments);
    // Not this process's output pipes: whoever reads them (a launcher, a test harness)
    // would wait for the new instance to close them and never let this one be reaped.
    starter.setStandardInputFile(QProcess::nullDevice());
    starter.setStandardOutputFile(QProcess::nullDevice());
    starter.setStandardErrorFile(QProcess::nullDevice());
    if (!starter.startDetached()) return QStringLiteral("could not start %1 again").arg(program);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    return std::nullopt;
}

}  // namespace pb
