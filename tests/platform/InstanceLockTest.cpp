// Which process holds a program's lock, as its own user sees it, and how it is ended gently
// while the caller's event loop goes on.
#include "platform/process/InstanceLock.h"
#include "platform/process/ProcessStopper.h"
#include "tests/support/PollWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using Platform::InstanceLock;
using Platform::ProcessHandle;
using Platform::ProcessStopper;

namespace {

// Another program's lock on path, held the way ours is (a record lock on the whole file), by a
// process that has made itself non-dumpable like our programs: its open files are hidden in
// /proc from its own user. It prints "held" once it has the lock, or "busy".
void StartHolder(QProcess& holder, const QString& path) {
    holder.start("/usr/bin/python3",
                 {"-c",
                  "import ctypes, fcntl, sys, time\n"
                  "ctypes.CDLL(None).prctl(4, 0, 0, 0, 0)\n"
                  "f = open(sys.argv[1], 'a')\n"
                  "try:\n    fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                  "except OSError:\n    print('busy', flush=True)\n    sys.exit(0)\n"
                  "print('held', flush=True)\ntime.sleep(60)",
                  path});
}

QByteArray Said(QProcess& process) {
    while (!process.canReadLine() && process.waitForReadyRead(Testing::BusyMachineMs)) {
    }
    return process.readLine().trimmed();
}

TEST(InstanceLockTest, TheHolderIsTheLiveProcessThatHoldsItAndAKilledOnesLockIsFree) {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.lock");
    EXPECT_FALSE(InstanceLock::Holder(path).Valid()); // no file at all

    InstanceLock mine(path);
    ASSERT_TRUE(mine.TryLock());
    QProcess refused;
    StartHolder(refused, path);
    EXPECT_EQ(Said(refused), "busy");
    mine.Unlock();
    EXPECT_FALSE(InstanceLock::Holder(path).Valid()); // the file is left, nobody holds it

    QProcess holder;
    StartHolder(holder, path);
    ASSERT_EQ(Said(holder), "held");
    EXPECT_EQ(InstanceLock::Holder(path).Pid(), holder.processId());
    EXPECT_FALSE(mine.TryLock());

    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(Testing::BusyMachineMs));
    EXPECT_FALSE(InstanceLock::Holder(path).Valid());
    EXPECT_TRUE(mine.TryLock());
    QProcess late;
    StartHolder(late, path);
    EXPECT_EQ(Said(late), "busy");

    // A copy of an earlier version, which held a QLockFile there, is not run beside.
    const QString earlierPath = dir.filePath("earlier.lock");
    QLockFile earlier(earlierPath);
    ASSERT_TRUE(earlier.tryLock(0));
    InstanceLock next(earlierPath);
    EXPECT_FALSE(next.TryLock());
    earlier.unlock();
    EXPECT_TRUE(next.TryLock());
}

TEST(InstanceLockTest, TheLockLiesInTheUsersLockFolderOnePerProgramAndKey) {
    const QString a = InstanceLock::PathFor("prog", "/data/one");
    EXPECT_EQ(a, InstanceLock::PathFor("prog", "/data/one/"));
    EXPECT_NE(a, InstanceLock::PathFor("prog", "/data/two"));
    EXPECT_NE(a, InstanceLock::PathFor("other", "/data/one"));
    EXPECT_EQ(InstanceLock::PathFor("prog"), InstanceLock::Folder() + "/prog.lock");
    // Beside the data folders, which a logout leaves, unlike the runtime folder.
    EXPECT_EQ(InstanceLock::Folder(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  "/Zelo/locks");
}

// A lock that cannot be taken is told apart from one another copy holds: the caller gets the
// path and the reason, and no lock is ever taken in a place another user could have put there.
TEST(InstanceLockTest, ALockThatCannotBeTakenSaysWhyAndIsNotTakenForAnotherCopy) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& lock)> make;
        // The fault is the lock's folder's, which make puts in place itself.
        bool inTheFolder = false;
        // Root passes over file modes: nothing to refuse then.
        bool meaningfulAsRoot = true;
    };
    const Case cases[] = {
        {"a folder in the lock's place",
         [](const QString&, const QString& lock) {
             ASSERT_TRUE(QDir().mkdir(lock));
         }},
        {"a pipe in the lock's place",
         [](const QString&, const QString& lock) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
         }},
        {"mode 000",
         [](const QString&, const QString& lock) {
             QFile file(lock);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.setPermissions({}));
         },
         false, false},
        {"another user's file",
         [root](const QString&, const QString& lock) {
             if (root) {
                 QFile file(lock);
                 ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                 ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 12345, 12345), 0);
             } else {
                 // Unprivileged, another user's file gets there only by a link.
                 ASSERT_TRUE(QFile::link("/etc/passwd", lock));
             }
         }},
        {"a lock folder others may write to",
         [](const QString& folder, const QString&) {
             ASSERT_TRUE(QDir().mkdir(folder));
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
         },
         true},
        {"another user's lock folder",
         [root](const QString& folder, const QString&) {
             if (root) {
                 ASSERT_TRUE(
                     QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
                 ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 12345, 12345), 0);
             } else {
                 ASSERT_TRUE(QFile::link("/tmp", folder));
             }
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (root && !c.meaningfulAsRoot)
            continue; // root may open a file of any mode: the lock is rightly taken
        QTemporaryDir dir;
        const QString folder = dir.filePath("locks");
        const QString lock = folder + "/prog.lock";
        if (!c.inTheFolder)
            QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        c.make(folder, lock);
        InstanceLock instance(lock);
        EXPECT_FALSE(instance.TryLock());
        EXPECT_FALSE(instance.Error().isEmpty());
        EXPECT_TRUE(instance.Error().startsWith(c.inTheFolder ? folder : lock))
            << instance.Error().toStdString();
        EXPECT_FALSE(InstanceLock::Holder(lock).Valid());
    }

    // Another copy holding it is no error; a missing lock folder is made, for this user alone.
    QTemporaryDir dir;
    const QString lock = dir.filePath("made/prog.lock");
    InstanceLock first(lock);
    ASSERT_TRUE(first.TryLock()) << first.Error().toStdString();
    EXPECT_FALSE(QFileInfo(dir.filePath("made")).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                  QFile::WriteOther | QFile::ExeOther));
    QProcess holder;
    first.Unlock();
    StartHolder(holder, lock);
    ASSERT_EQ(Said(holder), "held");
    InstanceLock second(lock);
    EXPECT_FALSE(second.TryLock());
    EXPECT_TRUE(second.Error().isEmpty()) << second.Error().toStdString();
    holder.kill();
    holder.waitForFinished();
}

// Only a process of this user counts as the holder: another user's, even one that holds a lock
// here, is never named (nor then signalled) as ours.
TEST(InstanceLockTest, AnotherUsersProcessIsNeverTheHolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a holder as another user";
    QTemporaryDir dir;
    const QString path = dir.filePath("program.lock");
    QProcess holder;
    // It takes the lock, then becomes another user, keeping it.
    holder.start("/usr/bin/python3", {"-c",
                                      "import fcntl, os, sys, time\n"
                                      "f = open(sys.argv[1], 'a')\n"
                                      "fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                                      "os.setgid(65534)\nos.setuid(65534)\n"
                                      "print('held', flush=True)\ntime.sleep(60)",
                                      path});
    ASSERT_EQ(Said(holder), "held");
    EXPECT_FALSE(InstanceLock::Holder(path).Valid());
    InstanceLock mine(path);
    EXPECT_FALSE(mine.TryLock());
    holder.kill();
    holder.waitForFinished();
}

// Asked to end, a process gets time to finish what it does while this thread's event loop runs
// on: the holder below ends only when the test's timer, firing meanwhile, tells it to.
TEST(InstanceLockTest, AStopWaitsForTheEndWithoutHoldingUpTheEventLoop) {
    QProcess finishing;
    finishing.start("/usr/bin/python3",
                    {"-c", "import signal, sys\n"
                           "signal.signal(signal.SIGTERM, lambda *a: print('asked', flush=True))\n"
                           "print('ready', flush=True)\nsys.stdin.readline()"});
    ASSERT_EQ(Said(finishing), "ready");
    ProcessStopper stopper(ProcessHandle::Open(finishing.processId()), 600000);
    std::optional<bool> gently;
    QObject::connect(&stopper, &ProcessStopper::Ended, [&](bool value) { gently = value; });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3)
            finishing.write("done\n");
    });
    timer.start(10);
    stopper.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gently.has_value(); }, 30000));
    EXPECT_EQ(gently, true);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(Said(finishing), "asked");

    // One that ignores the request is killed after the time-out.
    QProcess stubborn;
    stubborn.start("/usr/bin/python3",
                   {"-c", "import signal, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                          "print('ready', flush=True)\ntime.sleep(60)"});
    ASSERT_EQ(Said(stubborn), "ready");
    ProcessHandle handle = ProcessHandle::Open(stubborn.processId());
    ASSERT_TRUE(handle.Valid());
    ProcessStopper killer(ProcessHandle::Open(stubborn.processId()), 100);
    gently.reset();
    QObject::connect(&killer, &ProcessStopper::Ended, [&](bool value) { gently = value; });
    killer.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gently.has_value(); }, 30000));
    EXPECT_EQ(gently, false);
    EXPECT_TRUE(handle.Ended());
}

} // namespace
