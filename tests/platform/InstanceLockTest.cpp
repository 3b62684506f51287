// Which process holds a program's lock, as its own user sees it, and how it is ended gently
// while the caller's event loop goes on.
#include "platform/process/InstanceLock.h"
#include "platform/process/ProcessStopper.h"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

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
    while (!process.canReadLine() && process.waitForReadyRead(10000)) {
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
    ASSERT_TRUE(holder.waitForFinished(10000));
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

TEST(InstanceLockTest, TheLockLiesInTheRuntimeFolderOnePerProgramAndKey) {
    const QString a = InstanceLock::PathFor("prog", "/data/one");
    EXPECT_EQ(a, InstanceLock::PathFor("prog", "/data/one/"));
    EXPECT_NE(a, InstanceLock::PathFor("prog", "/data/two"));
    EXPECT_NE(a, InstanceLock::PathFor("other", "/data/one"));
    EXPECT_TRUE(InstanceLock::PathFor("prog").endsWith("/prog.lock"));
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
