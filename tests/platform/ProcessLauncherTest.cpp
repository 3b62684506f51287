// Programs start without a shell: the whole text names one program, never a command line.
#include "platform/process/ProcessLauncher.h"
#include "tests/support/PollWait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Platform::ProcessLauncher;

namespace {

// An executable script that leaves a mark beside itself when it runs.
QString MarkingProgram(const QTemporaryDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool AppearsWithin(const QString& path, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(ProcessLauncherTest, RunsAProgramNamedByTheWholeText) {
    QTemporaryDir folder;
    const QString program = MarkingProgram(folder, QStringLiteral("my program"));
    EXPECT_TRUE(ProcessLauncher::Run(program));
    EXPECT_TRUE(AppearsWithin(program + QStringLiteral(".ran"), 5000));
}

TEST(ProcessLauncherTest, ShellSyntaxIsNoCommand) {
    QTemporaryDir folder;
    const QString program = MarkingProgram(folder, QStringLiteral("prog"));
    const QString injected = folder.filePath(QStringLiteral("injected"));
    const QStringList texts = {QString(program + QStringLiteral("; touch ") + injected),
                               QString(QStringLiteral("touch ") + injected),
                               QString(QStringLiteral("$(touch ") + injected + u')')};
    for (const QString& text : texts) {
        EXPECT_FALSE(ProcessLauncher::Run(text)) << text.toStdString();
    }
    EXPECT_FALSE(ProcessLauncher::Run(QString()));
    EXPECT_FALSE(AppearsWithin(injected, 500));
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral(".ran")));
}

// The scheduler is started this way: its own folder and session, its arguments as given, no
// signal left ignored by this program, and no zombie left behind that would still answer to its
// id once the event loop has seen it end.
TEST(ProcessLauncherTest, SpawnStartsInTheFolderInASessionOfItsOwnAndLeavesNoZombie) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("record"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n{ pwd; printf '%s|' \"$@\"; echo; grep SigIgn /proc/$$/status; "
                 "echo $$; cut -d' ' -f6 /proc/$$/stat; } > \"$0.out.tmp\" && "
                 "mv \"$0.out.tmp\" \"$0.out\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString here = folder.filePath(QStringLiteral("work here"));
    ASSERT_TRUE(QDir().mkpath(here));
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    qint64 pid = 0;
    const bool started = ProcessLauncher::Spawn(
        program, {QStringLiteral("/D"), QStringLiteral("two words"), QString()}, here, &pid);
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(started);
    ASSERT_TRUE(AppearsWithin(program + QStringLiteral(".out"), 5000));
    QFile out(program + QStringLiteral(".out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(out.readAll()).split(u'\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], here);
    EXPECT_EQ(lines[1], QStringLiteral("/D|two words||"));
    const qulonglong ignored = lines[2].split(u'\t').value(1).toULongLong(nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0ULL) << "SIGPIPE is still ignored";
    EXPECT_EQ(lines[3].toLongLong(), pid);
    EXPECT_EQ(lines[4].toLongLong(), pid) << "not the leader of a session of its own";
    const QString proc = QStringLiteral("/proc/") + lines[3];
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(proc); }, Testing::BusyMachineMs))
        << "the ended program is still a zombie";

    EXPECT_FALSE(ProcessLauncher::Spawn(folder.filePath(QStringLiteral("missing")), {}));
}

// At the user's process limit a start fails or succeeds, and the program goes on either way.
// Root is not held to the limit: as root the test becomes another user. The child ends with 0
// when the start was as expected, 1 when not; an abort is a signal.
void StartAtTheLimit(uid_t user, bool roomForOne) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
        std::_Exit(3);
    // All of that user's processes are this one's threads (see below) and the one started.
    const rlim_t allowed =
        roomForOne ? QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() + 1
                   : 0;
    const rlimit limit{allowed, allowed};
    if (setrlimit(RLIMIT_NPROC, &limit) != 0)
        std::_Exit(3);
    const bool started = ProcessLauncher::Spawn(QStringLiteral("/bin/true"), {});
    std::_Exit(roomForOne || !started ? 0 : 1);
}

TEST(ProcessLauncherTest, WithNoProcessLeftAStartFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartAtTheLimit(65534, false), ::testing::ExitedWithCode(0), "");
}

// Room for the program and nothing more: the start must not need a thread of its own.
TEST(ProcessLauncherTest, WithRoomForTheProgramOnlyAStartNeedsNoThread) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a user that runs nothing else, which only root can become";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartAtTheLimit(4000000 + getpid() % 100000, true), ::testing::ExitedWithCode(0),
                "");
}
