#include "test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace pb {
namespace {

using namespace pb::testing;

// The new instance must not start while the old one still holds the global shortcut and
// the store; its arguments must reach it unchanged, never read as shell text.
TEST(Relaunch, StartsTheProgramOnlyAfterThisProcessEndedWithItsArguments) {
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("started"));
    const QString odd_argument = QStringLiteral("it's \"$HOME\" `id`; done");
    QProcess app;
    app.start(QStringLiteral(PB_RELAUNCH_HELPER), {marker, QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                   QStringLiteral("printf '%s' \"$1\" > \"$2\""), QStringLiteral("sh"), odd_argument, marker});
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << "3: the new instance started too early";

    QDeadlineTimer deadline(5000);
    while (read_file(marker).size() < odd_argument.toUtf8().size() && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_EQ(read_file(marker), odd_argument.toUtf8());
}

}  // namespace
}  // namespace pb
