// The real main program and scheduler on one data folder that a second data home reaches, by a
// symbolic link or a bind mount, as a user who moved the folder to another disk, or a second
// login set up so, has: one main program and one scheduler serve it, and each of 300 one-by-one
// recipients gets one mail. As root the test makes the mount and runs the programs as the
// ordinary user 65534; unprivileged it has the link alone. The scheduler runs with libfaketime at
// ten times the speed, so that its send timer ticks every 6.5 s; a script in its place in the
// program folder sets that up and notes each scheduler's process id, which the test ends it by.
#include "platform/process/FolderInstanceLock.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/CountingServer.h"
#include "tests/support/peers/SmtpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

namespace {

constexpr uid_t User = 65534;
constexpr int Recipients = 300;
constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

enum class Reach { Link, BindMount };

void Write(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Alive(qint64 pid) {
    const QByteArray stat = Read(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.isEmpty() && !stat.contains(") Z");
}

// The process that holds a record lock on path, whoever's it is; 0 when none does.
qint64 LockHolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    const int result = ::fcntl(fd, F_GETLK, &range);
    ::close(fd);
    return result == 0 && range.l_type != F_UNLCK ? range.l_pid : 0;
}

// The scheduler's lock files in folder.
QStringList SchedulerLocks(const QString& folder) {
    QStringList locks;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList({"tavrels-*.lock"}, QDir::Files | QDir::Hidden))
        locks << entry.filePath();
    return locks;
}

class OneDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_NE(server.port(), 0);
        ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(Faketime)));
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        ASSERT_TRUE(QDir().mkpath(Bin()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVIMO_TAVREL), Bin() + "/tavrel"));
        ASSERT_TRUE(QFile::copy(built.filePath("tavrels"), Bin() + "/tavrels-real"));
        for (const QString& name : built.entryList({"*.so*", "*.dll"}, QDir::Files))
            QFile::link(built.filePath(name), Bin() + "/" + name);
        Write(Bin() + "/tavrels",
              QByteArray("#!/bin/sh\necho $$ >>\"$CORVIMO_SCHEDULERS\"\n") +
                  "export LD_PRELOAD=" + Faketime + " FAKETIME='+0 x10'\n" +
                  "export ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"\n" +
                  "exec \"$(dirname \"$0\")/tavrels-real\" \"$@\"\n");
        ASSERT_TRUE(QFile::setPermissions(Bin() + "/tavrels", QFile::ReadOwner | QFile::ExeOwner |
                                                                  QFile::ReadOther |
                                                                  QFile::ExeOther));
        Write(Schedulers(), {});
    }

    void TearDown() override { EndAll(); }

    static QList<Reach> Reaches() {
        if (::geteuid() == 0)
            return {Reach::Link, Reach::BindMount};
        return {Reach::Link}; // only root can mount
    }
    static const char* Name(Reach reach) {
        return reach == Reach::Link ? "a symbolic link" : "a bind mount";
    }

    QString Bin() const { return root.filePath("bin"); }
    QString Schedulers() const { return root.filePath("schedulers"); }
    // The two data homes of a round, and the data folder as the first one holds it.
    QString Home(int round, int which) const {
        return root.filePath(QStringLiteral("round%1/home%2").arg(round).arg(which));
    }
    QString Folder(int round) const { return Home(round, 1) + "/data/Zelo/Korb"; }

    void MakeHomes(int round) {
        for (const int which : {1, 2}) {
            for (const char* sub : {"data/Zelo", "config", "run"})
                ASSERT_TRUE(QDir().mkpath(Home(round, which) + "/" + sub));
            ASSERT_TRUE(QFile::setPermissions(Home(round, which) + "/run", QFile::ReadOwner |
                                                                               QFile::WriteOwner |
                                                                               QFile::ExeOwner));
        }
    }

    // A complete data folder at folder: an account at the test's server and a one-by-one
    // template to the round's recipients, queued.
    void FillDataFolder(const QString& folder, int round) {
        const QString account = Peers::PlainAccountLine(server.port());
        Write(folder + "/data/smtp.dll", account.toUtf8() + "\r\n");
        Write(folder + "/data/options.dll", "[Proxy Server]\r\nUse=False\r\n[Other]\r\n"
                                            "OBO Interval=0\r\nStartup=Last\r\n"
                                            "[SMTP Account]\r\nDefault=" +
                                                account.toUtf8() + "\r\n");
        QStringList to;
        for (int i = 1; i <= Recipients; ++i)
            to << QStringLiteral("r%1-%2@example.org").arg(round).arg(i);
        Write(folder + "/data/templates/templates.dll", "Big\r\n");
        Write(folder + "/data/templates/head_Big.dll",
              "[Head]\r\nSMTP Account=desk@example.org\r\nSender=desk@example.org\r\nTo=" +
                  to.join(", ").toUtf8() +
                  "\r\nDate & Time=Actual\r\nType=Plain\r\nPriority=Normal\r\nReceipt=False\r\n"
                  "One By One=True\r\nSubject=" +
                  QByteArray("Big").toBase64() + "\r\n");
        Write(folder + "/data/templates/content_Big.dll", "Hello");
        Write(folder + "/data/queues.dll", "Big\r\n");
        ASSERT_TRUE(QDir().mkpath(folder + "/logs"));
    }

    // The second home reaches the first one's data folder: a link or a bind mount of the folder,
    // or with whole, of the whole data home (a folder not made yet cannot be mounted).
    void Join(int round, Reach reach, bool whole) {
        const bool home = whole && reach == Reach::BindMount;
        const QString target = Home(round, 2) + (home ? "/data" : "/data/Zelo/Korb");
        const QString source = home ? Home(round, 1) + "/data" : Folder(round);
        if (reach == Reach::Link) {
            ASSERT_TRUE(QFile::link(source, target));
            return;
        }
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_EQ(QProcess::execute("mount", {"--bind", source, target}), 0);
        mounts << target;
    }

    // As root, everything the test made becomes the user's, whose programs run in it.
    void GiveToUser() {
        if (::geteuid() == 0) {
            ASSERT_EQ(QProcess::execute("chown", {"-R", "65534:65534", root.path()}), 0);
        }
    }

    QProcess* Launch(const QString& program, const QString& home) {
        auto* process = new QProcess;
        processes << process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_RUNTIME_DIR", home + "/run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("CORVIMO_SCHEDULERS", Schedulers());
        env.remove("LD_PRELOAD");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setChildProcessModifier([] {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(User) != 0 || ::setuid(User) != 0))
                ::_exit(126);
        });
        process->start(program, {});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    QList<qint64> SchedulerIds() const {
        QList<qint64> ids;
        for (const QByteArray& line : Read(Schedulers()).split('\n'))
            if (!line.trimmed().isEmpty())
                ids << line.trimmed().toLongLong();
        return ids;
    }
    int SchedulersAlive() const {
        int alive = 0;
        for (const qint64 id : SchedulerIds())
            alive += Alive(id) ? 1 : 0;
        return alive;
    }

    // Of two main programs started together, one ends at once without a word and one runs.
    static void OneRuns(QProcess* one, QProcess* two) {
        ASSERT_TRUE(
            Testing::PollUntil([&] { return one->waitForFinished(0) || two->waitForFinished(0); },
                               Testing::BusyMachineMs, 50));
        QProcess* ended = one->state() == QProcess::NotRunning ? one : two;
        QProcess* running = ended == one ? two : one;
        EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended->exitCode(), 0);
        EXPECT_EQ(running->state(), QProcess::Running);
    }

    // The round's run is over, by one scheduler: each recipient got one mail, and one scheduler
    // is left.
    void EachOnceByOne(int round, qsizetype first) {
        const QString queue = Folder(round) + "/data/queues.dll";
        EXPECT_TRUE(Testing::PollUntil(
            [&] {
                return server.mails(0, 20).size() - first >= Recipients &&
                       Read(queue).trimmed().isEmpty();
            },
            Testing::BusyMachineMs, 200))
            << server.mails(0, 20).size() - first << " mails, queue: " << Read(queue).toStdString();
        EXPECT_TRUE(
            Testing::PollUntil([&] { return SchedulersAlive() == 1; }, Testing::BusyMachineMs, 100))
            << SchedulersAlive() << " schedulers";
        const QList<Peers::CountedMail> mails = server.mails(0, 20);
        QMap<QString, int> counts;
        for (qsizetype i = first; i < mails.size(); ++i)
            for (const QString& name : mails[i].names)
                ++counts[name];
        EXPECT_EQ(counts.size(), Recipients);
        QStringList twice;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() != 1)
                twice << it.key();
        EXPECT_TRUE(twice.isEmpty())
            << twice.size() << " twice or more, the first " << twice.value(0).toStdString();
    }

    // Ends the round's programs: the main programs as a session end does, the schedulers by
    // their ids; then the mounts go.
    void EndAll() {
        for (QProcess* process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(30000))
                    process->kill();
                process->waitForFinished();
            }
        }
        qDeleteAll(processes);
        processes.clear();
        for (const qint64 id : SchedulerIds())
            if (Alive(id))
                ::kill(pid_t(id), SIGKILL);
        Testing::PollUntil([&] { return SchedulersAlive() == 0; }, 30000);
        for (const QString& mount : mounts)
            EXPECT_EQ(QProcess::execute("umount", {mount}), 0) << mount.toStdString();
        mounts.clear();
    }

    Peers::CountingServer server{{.names = true, .replyDelayMs = 0, .holdFile = {}}};
    QTemporaryDir root;
    QList<QProcess*> processes;
    QStringList mounts;
};

// Two schedulers and two main programs started together, one of each through either home.
TEST_F(OneDataFolderTest, OneSchedulerServesAFolderReachedFromASecondHome) {
    int round = 0;
    for (const Reach reach : Reaches()) {
        SCOPED_TRACE(Name(reach));
        ++round;
        MakeHomes(round);
        FillDataFolder(Folder(round), round);
        Join(round, reach, false);
        GiveToUser();
        const qsizetype first = server.mails(0, 20).size();

        Launch(Bin() + "/tavrels", Home(round, 1));
        Launch(Bin() + "/tavrels", Home(round, 2));
        QProcess* one = Launch(Bin() + "/tavrel", Home(round, 1));
        QProcess* two = Launch(Bin() + "/tavrel", Home(round, 2));
        OneRuns(one, two);
        EachOnceByOne(round, first);
        EndAll();
    }
}

// The schedulers wait for the folder; it comes whole, as a folder moved or restored there does,
// and only one of them serves it, and the main programs after them.
TEST_F(OneDataFolderTest, OneSchedulerServesAFolderMadeAfterItStarted) {
    int round = 0;
    for (const Reach reach : Reaches()) {
        SCOPED_TRACE(Name(reach));
        ++round;
        MakeHomes(round);
        Join(round, reach, true);
        const QString staged = Home(round, 1) + "/data/Zelo/Korb.new";
        FillDataFolder(staged, round);
        GiveToUser();
        const qsizetype first = server.mails(0, 20).size();

        QProcess* early = Launch(Bin() + "/tavrels", Home(round, 1));
        QProcess* late = Launch(Bin() + "/tavrels", Home(round, 2));
        // Both wait, each holding its lock beside its data folder.
        ASSERT_TRUE(Testing::PollUntil(
            [&] {
                QList<qint64> holders;
                for (const int which : {1, 2})
                    for (const QString& lock :
                         SchedulerLocks(Home(round, which) + "/data/Zelo/locks"))
                        holders << LockHolder(lock);
                return holders.contains(early->processId()) && holders.contains(late->processId());
            },
            Testing::BusyMachineMs, 50));
        ASSERT_TRUE(QFile::rename(staged, Folder(round)));
        // One takes the folder's lock, the other ends without a word.
        ASSERT_TRUE(Testing::PollUntil(
            [&] { return early->waitForFinished(0) || late->waitForFinished(0); },
            Testing::BusyMachineMs, 50));
        QProcess* ended = early->state() == QProcess::NotRunning ? early : late;
        QProcess* serving = ended == early ? late : early;
        EXPECT_EQ(ended->exitCode(), 0);
        EXPECT_EQ(LockHolder(Platform::FolderInstanceLock::PathFor(Folder(round), "tavrels")),
                  serving->processId());

        QProcess* one = Launch(Bin() + "/tavrel", Home(round, 1));
        QProcess* two = Launch(Bin() + "/tavrel", Home(round, 2));
        OneRuns(one, two);
        EachOnceByOne(round, first);
        EndAll();
    }
}

} // namespace
