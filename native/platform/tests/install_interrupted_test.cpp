#include "platform/update_installer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pb {
namespace {

using namespace pb::testing;

QByteArray launcher(const char* version) { return QByteArray("#!/bin/sh\necho ") + version + "\n"; }

// What the installed app prints when started, or why it did not start. The old app is
// written by the test without an exec bit, so it is given one first.
QString start(const QString& program) {
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess app;
    app.start(program, {});
    if (!app.waitForFinished(10000)) return QStringLiteral("did not start: %1").arg(app.errorString());
    return QString::fromUtf8(app.readAllStandardOutput()).trimmed();
}

struct Layout {
    const char* what;
    QString target;                            // relative to the folder
    QString program;                           // what starts, relative to the folder
    QList<QPair<QString, QByteArray>> entries;  // the package: the new version
    std::vector<std::pair<const char*, const char*>> steps;  // kill at step -> version that starts
};

void install_old(const QDir& folder, const Layout& layout) {
    QDir().mkpath(QFileInfo(folder.filePath(layout.program)).absolutePath());
    write_file(folder.filePath(layout.program), launcher("old"));
}

// A process killed at any step of an install leaves an app that starts: the old one until
// the swap, the new one from then on; and the next install still goes through.
TEST(InstallInterrupted, KilledAtAnyStepTheAppStillStarts) {
    const Layout layouts[] = {
        {"program file", QStringLiteral("app/parleybird"), QStringLiteral("app/parleybird"),
         {{QStringLiteral("parleybird"), launcher("new")}},
         {{"unpacking", "old"}, {"unpacked", "old"}, {"previous kept", "old"}, {"swapped", "new"}}},
        {"bundle", QStringLiteral("parleybird.app"), QStringLiteral("parleybird.app/Contents/MacOS/parleybird"),
         {{QStringLiteral("parleybird.app/"), {}},
          {QStringLiteral("parleybird.app/Contents/"), {}},
          {QStringLiteral("parleybird.app/Contents/MacOS/"), {}},
          {QStringLiteral("parleybird.app/Contents/MacOS/parleybird"), launcher("new")},
          {QStringLiteral("parleybird.app/Contents/Info.plist"), "plist"}},
         {{"unpacking", "old"}, {"unpacked", "old"}, {"swapped", "new"}, {"previous kept", "new"}}},
    };
    for (const Layout& layout : layouts) {
        for (const auto& [step, expected] : layout.steps) {
            const std::string where = std::string(layout.what) + ", killed at " + step;
            QTemporaryDir scratch;
            const QDir folder(scratch.path());
            install_old(folder, layout);
            const QString package = folder.filePath(QStringLiteral("update.tar.gz"));
            write_file(package, make_tar_gz(layout.entries));
            const QString target = folder.filePath(layout.target);

            QProcess installer;
            installer.start(QStringLiteral(PB_INSTALL_KILL_HELPER), {package, target, QString::fromUtf8(step)});
            ASSERT_TRUE(installer.waitForFinished(10000)) << where;
            ASSERT_EQ(installer.exitStatus(), QProcess::CrashExit) << where << ": " << installer.readAllStandardError().toStdString();
            ASSERT_EQ(installer.readAllStandardOutput().trimmed(), QByteArray(step)) << where;

            EXPECT_EQ(start(folder.filePath(layout.program)), QString::fromUtf8(expected)) << where;

            ASSERT_EQ(install_update_package(package, target), std::nullopt) << where;
            remove_update_leftovers(target);
            EXPECT_EQ(start(folder.filePath(layout.program)), QStringLiteral("new")) << where;
            QStringList left = QDir(folder.filePath(QFileInfo(layout.target).path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            left.removeAll(QStringLiteral("update.tar.gz"));
            EXPECT_EQ(left, (QStringList{QFileInfo(layout.target).fileName(), QFileInfo(layout.target).fileName() + QStringLiteral(".previous")}))
                << where;
        }
    }
}

}  // namespace
}  // namespace pb
