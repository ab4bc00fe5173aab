// Stands in for the app in the relaunch test: asks for a relaunch of the program and
// arguments it was given, then ends through its event loop as the app would. Exit status
// 3 says the new instance started before this process ended.
#include "platform/process_control.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList given = app.arguments();  // MARKER PROGRAM ARGUMENTS...
    if (given.size() < 3) return 2;
    if (pb::relaunch(given[2], given.mid(3))) return 2;
    QThread::msleep(400);
    if (QFile::exists(given[1])) return 3;
    return app.exec();
}
