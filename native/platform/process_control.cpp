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
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), shell_arguments)) {
        return QStringLiteral("could not start %1 again").arg(program);
    }
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    return std::nullopt;
}

}  // namespace pb
