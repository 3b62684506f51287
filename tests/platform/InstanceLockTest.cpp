// Which process holds a program's lock, and how it is ended gently.
#include "platform/process/InstanceLock.h"
#include "platform/process/ProcessStopper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

using Platform::InstanceLock;
using Platform::ProcessStopper;

namespace {

void WriteLock(const QString& path, qint64 pid) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::number(pid) + "\nprogram\nhost\n");
}

// A process id read from a lock may by now be anyone's: only a process that has the lock file
// open is its holder.
TEST(InstanceLockTest, OnlyALiveProcessWithTheLockOpenIsItsHolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.lock");
    EXPECT_FALSE(InstanceLock::Holder(path)); // no lock at all
    WriteLock(path, 0);
    QProcess holder;
    holder.start("/usr/bin/python3",
                 {"-c",
                  "import sys, time\nf = open(sys.argv[1])\nprint('open', flush=True)\n"
                  "time.sleep(60)",
                  path});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    QProcess bystander;
    bystander.start("sleep", {"60"});
    ASSERT_TRUE(bystander.waitForStarted());

    WriteLock(path, holder.processId());
    EXPECT_EQ(InstanceLock::Holder(path), holder.processId());
    WriteLock(path, bystander.processId());
    EXPECT_FALSE(InstanceLock::Holder(path));

    // Asked to end, the holder ends by itself; afterwards its left-over lock names nobody.
    EXPECT_TRUE(ProcessStopper::Stop(holder.processId(), 10000));
    EXPECT_FALSE(ProcessStopper::Running(holder.processId()));
    WriteLock(path, holder.processId());
    EXPECT_FALSE(InstanceLock::Holder(path));
    holder.waitForFinished(1000);

    // One that ignores the request is killed after the time-out.
    QProcess stubborn;
    stubborn.start("/usr/bin/python3",
                   {"-c", "import signal, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                          "print('ready', flush=True)\ntime.sleep(60)"});
    ASSERT_TRUE(stubborn.waitForReadyRead(10000));
    EXPECT_FALSE(ProcessStopper::Stop(stubborn.processId(), 300));
    EXPECT_FALSE(ProcessStopper::Running(stubborn.processId()));
    bystander.kill();
    bystander.waitForFinished();
}

// A copy killed between creating its lock file and writing it leaves an empty file that nobody
// has open: taken over. While its creator has it open (still writing) it is not, nor a held lock.
TEST(InstanceLockTest, AnEmptyLeftOverLockIsTakenOverAHeldOneNever) {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.lock");
    QFile creator(path);
    ASSERT_TRUE(creator.open(QIODevice::WriteOnly));
    QLockFile lock(path);
    lock.setStaleLockTime(0);
    EXPECT_FALSE(InstanceLock::TryLock(lock, 0));
    creator.close();
    EXPECT_TRUE(InstanceLock::TryLock(lock, 0));

    QLockFile other(path);
    other.setStaleLockTime(0);
    EXPECT_FALSE(InstanceLock::TryLock(other, 100));
    lock.unlock();
    EXPECT_TRUE(InstanceLock::TryLock(other, 0));
    other.unlock();

    // Killed while removing a dead copy's lock: QLockFile's second lock file is left empty.
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 dead = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QFile left(path);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
    left.write(QByteArray::number(dead) + "\ntrue\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    left.close();
    QFile removing(path + ".rmlock");
    ASSERT_TRUE(removing.open(QIODevice::WriteOnly));
    removing.close();
    QLockFile third(path);
    third.setStaleLockTime(0);
    EXPECT_TRUE(InstanceLock::TryLock(third, 0));
}

} // namespace
