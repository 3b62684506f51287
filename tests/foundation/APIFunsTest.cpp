// Folders, waiting and ending processes by name.
#include "foundation/APIFuns.h"
#include "tests/support/PollWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QWidget>

using Fundal::APIFuns;

// GetSpecialFolder takes a number. 26 must equal whatever XDG_DATA_HOME holds, and 35 must be
// non-empty without a trailing slash. 9966 must be non-empty and 9999 empty. GetSysPath is
// case-sensitive: "W" and "P" give paths, while "w" and "X" give an empty string.
TEST(APIFunsTest, SpecialFoldersFollowTheUsersXdgFolders) {
    APIFuns api;
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    EXPECT_EQ(api.GetSpecialFolder(26), data);
    EXPECT_FALSE(api.GetSpecialFolder(35).isEmpty());
    EXPECT_FALSE(api.GetSpecialFolder(35).endsWith(u'/'));
    EXPECT_FALSE(api.GetSpecialFolder(9966).isEmpty());
    EXPECT_EQ(api.GetSpecialFolder(9999), QString());
    EXPECT_TRUE(api.GetUserTempPath().endsWith(u'/'));
    EXPECT_FALSE(api.GetSysPath("W").isEmpty());
    EXPECT_FALSE(api.GetSysPath("P").isEmpty());
    EXPECT_EQ(api.GetSysPath("w"), QString());
    EXPECT_EQ(api.GetSysPath("X"), QString());
}

// The time is measured over both calls. Wait(0) must return, and Wait(120) must block for at least
// 120 ms.
TEST(APIFunsTest, WaitBlocksForItsTime) {
    QElapsedTimer timer;
    timer.start();
    APIFuns().Wait(0);
    APIFuns().Wait(120);
    EXPECT_GE(timer.elapsed(), 120);
}

// Copies /bin/sleep under a random name, so only processes started here can match. The other
// copy's name adds "-other" to the same prefix, which checks that matching is not by prefix.
TEST(APIFunsTest, KillProcessEndsEveryCopyOfThatProgramOnly) {
    QTemporaryDir folder;
    const QString name =
        QStringLiteral("corvimo-sleep-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString copy = folder.filePath(name);
    const QString other = folder.filePath(name + QStringLiteral("-other"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), other));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(other, QFile::ReadOwner | QFile::ExeOwner);

    QProcess first, second, spared;
    first.start(copy, {"30"});
    second.start(copy, {"30"});
    spared.start(other, {"30"}); // its name merely starts with the name to end
    ASSERT_TRUE(first.waitForStarted() && second.waitForStarted() && spared.waitForStarted());

    APIFuns api;
    // An empty name ends nothing, so the first process is still running 100 ms later.
    api.KillProcess(QString());
    EXPECT_FALSE(first.waitForFinished(100));
    // The name is given uppercased and with ".EXE". Both copies must still end, so matching
    // ignores case and that suffix. Ending by signal shows up as CrashExit.
    api.KillProcess(name.toUpper() + QStringLiteral(".EXE"));
    EXPECT_TRUE(first.waitForFinished(Testing::BusyMachineMs));
    EXPECT_TRUE(second.waitForFinished(Testing::BusyMachineMs));
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    // The process whose name only starts with the given name must still be running.
    EXPECT_FALSE(spared.waitForFinished(300));
    EXPECT_EQ(spared.state(), QProcess::Running);
    spared.kill();
    spared.waitForFinished();
}

// Only an exact, case-sensitive match of the whole title gives the window's id; a near miss gives
// 0.
TEST(APIFunsTest, FindWindowTitleFindsOnlyTheExactTitle) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Corvimo - Sending"));
    APIFuns api;
    EXPECT_EQ(api.FindWindowTitle(QStringLiteral("Corvimo - Sending")), window.winId());
    EXPECT_EQ(api.FindWindowTitle(QStringLiteral("Corvimo - sending")), 0u);
    EXPECT_EQ(api.FindWindowTitle(QStringLiteral("Corvimo")), 0u);
}
