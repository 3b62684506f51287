// The real scheduler program killed at random points of its sends and started again, as a
// crash or a hard stop does: every recipient gets exactly one mail in every round. A copy of
// the program under a name of its own runs with libfaketime at a hundred times the speed, so
// its send timer ticks about every 0.7 s and a pause of 2 s takes 20 ms.
#include "mailcore/data/DataPaths.h"
#include "mailcore/sending/SendJournal.h"
#include "mailcore/sending/SendLog.h"
#include "scheduler/SendRunner.h"

#include "SchedulerFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/process/FolderInstanceLock.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/CountingServer.h"
#include "tests/support/peers/SmtpServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SchedulerTest::ReadBytes;
using SchedulerTest::WriteBytes;

constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

class KillRestartTest : public ::testing::Test {
protected:
    virtual Peers::CountingOptions ServerOptions() const { return {.names = true}; }

    void SetUp() override {
        server = std::make_unique<Peers::CountingServer>(ServerOptions());
        ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(Faketime)));
        ASSERT_TRUE(home.isValid());
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        QDir().mkpath(home.filePath("bin"));
        program = home.filePath("bin/tavrels-killed");
        ASSERT_TRUE(QFile::copy(built.filePath("tavrels"), program));
        ASSERT_TRUE(QFile::copy(built.filePath("tips.dll"), home.filePath("bin/tips.dll")));
        for (const QString& name : built.entryList({"*.so*"}, QDir::Files))
            QFile::link(built.filePath(name), home.filePath("bin/" + name));
        paths = Mailcore::DataPaths::FromRoot(home.filePath("data-home"));
        for (const QString& folder : {paths.DataPath, paths.psTemplatesPath, paths.psLogsPath})
            ASSERT_TRUE(QDir().mkpath(folder));
        QDir().mkpath(home.filePath("runtime"));
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_NE(server->port(), 0);
        const QString account = Peers::PlainAccountLine(server->port());
        WriteBytes(paths.psSMTPFile, account.toUtf8() + "\r\n");
        for (const auto& [section, key, value] :
             {std::tuple{"Proxy Server", "Use", QStringLiteral("False")},
              std::tuple{"Other", "OBO Interval", QStringLiteral("2")},
              std::tuple{"SMTP Account", "Default", account}})
            Platform::IniFile::Write(paths.psOptionsFile, QLatin1String(section),
                                     QLatin1String(key), value);
    }

    void TearDown() override { Kill(); }

    // A template to the given recipients, queued as the scan queues a due one.
    void Queue(const QString& name, const QStringList& to, bool oneByOne) {
        WriteBytes(paths.psTemplatesPath + "/head_" + name + ".dll",
                   ("[Head]\r\nSMTP Account=desk@example.org\r\nSender=desk@example.org\r\n"
                    "Reply Receiver=desk@example.org\r\nTo=" +
                    to.join(", ") +
                    "\r\nDate & Time=Actual\r\nType=Plain\r\nPriority=Normal\r\n"
                    "Receipt=False\r\nOne By One=" +
                    (oneByOne ? "True" : "False") + "\r\nSubject=" + name.toUtf8().toBase64() +
                    "\r\n")
                       .toUtf8());
        WriteBytes(paths.psTemplatesPath + "/content_" + name + ".dll", "Hello");
        WriteBytes(paths.QueuesFile, name.toUtf8() + "\r\n");
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home.filePath("data-home"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
        env.insert("FAKETIME", "+0 x100");
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    void Start() {
        Kill();
        tavrels = std::make_unique<QProcess>();
        tavrels->setProcessEnvironment(Environment());
        tavrels->setProcessChannelMode(captureErrors ? QProcess::SeparateChannels
                                                     : QProcess::ForwardedErrorChannel);
        tavrels->setChildProcessModifier([limit = fileSizeLimit] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // ends with the test, as EndWithTest
            // A write past the file-size limit fails, as on a full disk, instead of ending the
            // program.
            ::signal(SIGXFSZ, SIG_IGN);
            if (limit) {
                const rlimit size{*limit, *limit};
                ::setrlimit(RLIMIT_FSIZE, &size);
            }
        });
        tavrels->start(program, {});
        ASSERT_TRUE(tavrels->waitForStarted());
    }

    void Kill() {
        if (!tavrels || tavrels->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(tavrels->processId()), SIGKILL);
        tavrels->waitForFinished(5000);
    }

    bool Queued() const { return !ReadBytes(paths.QueuesFile).trimmed().isEmpty(); }
    QString Journals() const { return Tavrels::SendRunner::Journals(paths).Path(); }
    // The run is over once its name has left the queue and its journal is gone.
    bool Finished() const { return !Queued() && QDir(Journals()).isEmpty(QDir::Files); }

    // Mails per address among those counted since the first `from`.
    QMap<QString, int> Counts(int from) {
        QMap<QString, int> counts;
        const QList<Peers::CountedMail> mails = server->mails(0, 20);
        for (qsizetype i = from; i < mails.size(); ++i)
            for (const QString& name : mails[i].names)
                ++counts[name];
        return counts;
    }
    int Total() { return int(server->mails(0, 20).size()); }

    // Whether the log names address as cut off between its final dot and the server's answer.
    static bool ReportedUnanswered(const QString& log, const QString& address) {
        for (const QString& line : log.split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("Unanswered: ")) && line.contains(address))
                return true;
        return false;
    }

    QString Log() const {
        return QString::fromUtf8(
            ReadBytes(Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate())));
    }

    // What a failed wait shows: the log, the queue, the journals and the program.
    std::string State() {
        QString text = Log() + "\nqueue: " + QString::fromUtf8(ReadBytes(paths.QueuesFile));
        const QDir journals(Journals());
        for (const QString& file : journals.entryList(QDir::Files))
            text += "\n" + file + ":\n" + QString::fromUtf8(ReadBytes(journals.filePath(file)));
        const QDir runtime(home.filePath("runtime"));
        for (const QString& file : runtime.entryList(QDir::Files))
            text += "\n" + file + ": " +
                    QString::fromUtf8(ReadBytes(runtime.filePath(file)).toPercentEncoding());
        // Without an event loop the process's end is seen only when waited for.
        if (tavrels && tavrels->waitForFinished(0))
            text += QStringLiteral("\nended: code %1, status %2")
                        .arg(tavrels->exitCode())
                        .arg(tavrels->exitStatus());
        else
            text += QStringLiteral("\nrunning");
        return text.toStdString();
    }

    std::unique_ptr<Peers::CountingServer> server;
    QTemporaryDir home;
    QString program;
    Mailcore::DataPaths paths;
    std::unique_ptr<QProcess> tavrels;
    std::optional<rlim_t> fileSizeLimit; // of the next start
    bool captureErrors = false;          // the next start's standard error is read, not shown
    QRandomGenerator random{QRandomGenerator::global()->generate()};
};

TEST_F(KillRestartTest, OneByOneRunsKilledAnywhereServeEachRecipientExactlyOnce) {
    constexpr int Rounds = 20;
    constexpr int Recipients = 10;
    for (int round = 1; round <= Rounds; ++round) {
        SCOPED_TRACE(round);
        QStringList to;
        for (int i = 1; i <= Recipients; ++i)
            to << QStringLiteral("r%1-%2@example.org").arg(round).arg(i);
        const QString name = QStringLiteral("Round%1").arg(round);
        Queue(name, to, true);
        const int first = Total();
        const int kills = 1 + int(random.bounded(2));
        for (int k = 0; k < kills; ++k) {
            Start();
            // Kill once the round's mails reach a random count, a random moment later: in the
            // pause, while connecting, while the message or its final dot travels.
            const int target = int(random.bounded(Recipients));
            Testing::PollUntil([&] { return Total() - first >= target || !Queued(); }, 20000);
            QThread::usleep(random.bounded(60000));
            Kill();
        }
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return Finished(); }, 60000)) << State();
        Kill();
        const QMap<QString, int> counts = Counts(first);
        const QString log = Log();
        for (const QString& address : to) {
            // A kill between the journal's record of the final dot and the dot itself leaves
            // the recipient unserved; the restart must then say so, not send again.
            if (counts.value(address) == 0 && ReportedUnanswered(log, address))
                continue;
            EXPECT_EQ(counts.value(address), 1) << address.toStdString() << "\n" << State();
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            EXPECT_TRUE(to.contains(it.key())) << it.key().toStdString();
    }
    // Most kills land in the middle of a run, whose restart names where it took up.
    EXPECT_GT(Log().count(QStringLiteral("Resumed: ")), 0);
}

// The server waits before it answers the final dot, so kills land between the dot and the
// answer, and just after it.
class KillRestartBulkTest : public KillRestartTest {
protected:
    Peers::CountingOptions ServerOptions() const override {
        return {.names = true, .replyDelayMs = 150};
    }
};

TEST_F(KillRestartBulkTest, ABulkMessageKilledAroundItsFinalDotIsNeverAcceptedTwice) {
    constexpr int Rounds = 10;
    for (int round = 1; round <= Rounds; ++round) {
        SCOPED_TRACE(round);
        const QStringList to{QStringLiteral("a%1@example.org").arg(round),
                             QStringLiteral("b%1@example.org").arg(round)};
        const QString name = QStringLiteral("Bulk%1").arg(round);
        Queue(name, to, false);
        const int first = Total();
        Start();
        if (round % 3 == 0) {
            // Before anything reached the server: sent in full after the restart.
            QThread::usleep(random.bounded(600000));
        } else {
            ASSERT_TRUE(Testing::PollUntil([&] { return Total() > first; }, 20000));
            QThread::usleep(random.bounded(250000));
        }
        Kill();
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return Finished(); }, 60000)) << State();
        Kill();
        EXPECT_EQ(Total() - first, 1) << Log().toStdString();
        const QMap<QString, int> counts = Counts(first);
        for (const QString& address : to)
            EXPECT_EQ(counts.value(address), 1) << address.toStdString();
    }
}

// A run that finished but was cut off before its journal went. Started again, the scheduler
// clears that journal before its first scan, with the name when that is still queued (the
// finished run's own entry); a later scan that queues the template again gets it sent, never
// swallowed by the old journal.
TEST_F(KillRestartTest, AFinishedRunsLeftoverJournalNeverSwallowsALaterRun) {
    const QStringList to{"n1@example.org", "n2@example.org"};
    for (const bool stillQueued : {true, false}) {
        SCOPED_TRACE(stillQueued ? "name still queued" : "name gone");
        Queue("Weekly", to, true);
        if (!stillQueued)
            WriteBytes(paths.QueuesFile, "");
        const Mailcore::SendJournal left = Tavrels::SendRunner::Journal(paths, "Weekly");
        ASSERT_TRUE(left.Begin());
        for (const QString& address : to)
            ASSERT_TRUE(left.Ending(address) && left.Result(address, true));
        ASSERT_TRUE(left.Done());
        const int first = Total();
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return !QFileInfo::exists(left.Path()); }, 30000))
            << State();
        EXPECT_FALSE(Queued());
        if (stillQueued) {
            Kill();
            EXPECT_EQ(Total(), first);
            continue;
        }
        WriteBytes(paths.QueuesFile, "Weekly\r\n"); // due again, as the scan queues it
        ASSERT_TRUE(Testing::PollUntil([&] { return Finished() && Total() - first == 2; }, 60000))
            << State();
        Kill();
        const QMap<QString, int> counts = Counts(first);
        for (const QString& address : to)
            EXPECT_EQ(counts.value(address), 1) << address.toStdString();
    }
}

// The journal folder or the disk cannot be written: the scheduler sends no message it cannot
// record, stops the run, says why (in the log when the log can be written, on standard error
// in any case) and exits with its code. Started again with both writable, or killed while the
// disk is full and started again, it serves every recipient exactly once.
class KillRestartWriteTest : public KillRestartTest {
protected:
    Peers::CountingOptions ServerOptions() const override {
        return {.names = true, .holdFile = home.filePath("hold")};
    }
};

TEST_F(KillRestartWriteTest, AJournalOrDiskThatCannotBeWrittenStopsTheRunAndNobodyGetsTwo) {
    enum class Fault { JournalIsAFile, JournalReadOnly, DiskFullAtStart, DiskFullMidRun, Killed };
    const struct {
        const char* name;
        Fault fault;
        int sentBefore;
        const char* failed; // what the standard error names
        bool logged;        // the reason stands in the log too
    } cases[] = {
        {"journal folder is a file", Fault::JournalIsAFile, 0, "the send journal (", true},
        {"journal folder not writable", Fault::JournalReadOnly, 0, "the send journal (", true},
        {"disk full at the start", Fault::DiskFullAtStart, 0, "the send log (", false},
        {"disk full after the third dot", Fault::DiskFullMidRun, 3, "the send journal (", false},
        {"disk full after the third dot, then killed", Fault::Killed, 3, nullptr, false},
    };
    constexpr int Recipients = 6;
    captureErrors = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault == Fault::JournalReadOnly && ::geteuid() == 0)
            continue; // root writes into any folder; the ordinary user's run has this case
        const int round = int(&c - cases);
        QStringList to;
        for (int i = 1; i <= Recipients; ++i)
            to << QStringLiteral("w%1-%2@example.org").arg(round).arg(i);
        QFile::remove(Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate()));
        Queue(QStringLiteral("Write%1").arg(round), to, true);
        const int first = Total();
        switch (c.fault) {
        case Fault::JournalIsAFile:
            WriteBytes(Journals(), "not a folder");
            break;
        case Fault::JournalReadOnly:
            ASSERT_TRUE(QDir().mkpath(Journals()));
            ASSERT_TRUE(QFile::setPermissions(Journals(), QFile::ReadOwner | QFile::ExeOwner));
            break;
        case Fault::DiskFullAtStart:
            fileSizeLimit = 200; // the lock and the scan's state fit, the log's first block not
            break;
        case Fault::DiskFullMidRun:
        case Fault::Killed:
            WriteBytes(home.filePath("hold"), to[2].toUtf8());
            break;
        }
        Start();
        fileSizeLimit.reset();
        if (c.sentBefore) {
            // The third message's answer is held back; the disk fills before it comes.
            ASSERT_TRUE(Testing::PollUntil([&] { return Total() - first >= 3; }, 30000)) << State();
            const rlimit full{0, 0};
            ASSERT_EQ(::prlimit(pid_t(tavrels->processId()), RLIMIT_FSIZE, &full, nullptr), 0);
            if (c.fault == Fault::Killed)
                Kill();
            QFile::remove(home.filePath("hold"));
        }
        if (c.failed) {
            ASSERT_TRUE(tavrels->waitForFinished(60000)) << State();
            EXPECT_EQ(tavrels->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(tavrels->exitCode(), Tavrels::SendRunner::WriteFailedExit);
            const QString errors = QString::fromLocal8Bit(tavrels->readAllStandardError());
            EXPECT_TRUE(errors.contains(QStringLiteral("the send run stopped: could not write ") +
                                        QLatin1String(c.failed)))
                << errors.toStdString();
            if (c.logged) {
                EXPECT_TRUE(
                    Log().contains("Error: Could not write the send journal (" + Journals()))
                    << State();
            }
        }
        EXPECT_EQ(Total() - first, c.sentBefore);
        EXPECT_TRUE(Queued());

        // Started again with the journal folder and the disk writable.
        QFile::setPermissions(Journals(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(Journals());
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return Finished(); }, 60000)) << State();
        Kill();
        const QMap<QString, int> counts = Counts(first);
        for (const QString& address : to)
            EXPECT_EQ(counts.value(address), 1) << address.toStdString() << "\n" << State();
        if (c.sentBefore) {
            EXPECT_TRUE(ReportedUnanswered(Log(), to[2])) << State();
        }
    }
}

// The user logs out and in while the scheduler sends: the desktop removes the session's runtime
// folder and makes it anew, empty, and the next session starts the scheduler again. That start
// finds the running one and leaves, so nobody gets a mail twice.
TEST_F(KillRestartWriteTest, ALogoutAndANewStartDuringARunLeaveOneSchedulerAndOneMailEach) {
    constexpr int Recipients = 300;
    QStringList to;
    for (int i = 1; i <= Recipients; ++i)
        to << QStringLiteral("logout-%1@example.org").arg(i);
    Platform::IniFile::Write(paths.psOptionsFile, "Other", "OBO Interval", "0");
    // The run waits at its hundredth message while the session ends.
    WriteBytes(home.filePath("hold"), to[99].toUtf8());
    Queue("Logout", to, true);
    Start();
    ASSERT_TRUE(Testing::PollUntil([&] { return Total() >= 100; }, 60000)) << State();

    const QString runtime = home.filePath("runtime");
    ASSERT_TRUE(QDir(runtime).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcess again;
    again.setProcessEnvironment(Environment());
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    again.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    again.start(program, {});
    ASSERT_TRUE(again.waitForFinished(30000)) << "a second scheduler runs on the data folder";
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_EQ(tavrels->state(), QProcess::Running);

    QFile::remove(home.filePath("hold"));
    ASSERT_TRUE(Testing::PollUntil([&] { return Finished() && Total() >= Recipients; }, 120000))
        << State();
    const QMap<QString, int> counts = Counts(0);
    EXPECT_EQ(Total(), Recipients);
    for (const QString& address : to)
        EXPECT_EQ(counts.value(address), 1) << address.toStdString();
}

// The data folder moved while the scheduler sends: away for a moment and put back, or moved to
// another disk (copied, then deleted) and linked back. The run pauses after the message in
// hand, says so on standard error, takes up once the folder is back and says so in the log;
// every recipient gets one mail and the move completes.
class FolderAwayTest : public KillRestartWriteTest {
protected:
    // Standard error read so far, waited on until it holds text.
    bool Says(const QString& text) {
        return Testing::PollUntil(
            [&] {
                tavrels->waitForReadyRead(0);
                errors += QString::fromLocal8Bit(tavrels->readAllStandardError());
                return errors.contains(text);
            },
            Testing::BusyMachineMs);
    }

    // A second disk when there is one (a tmpfs), else a folder beside: the move is then done as
    // mv does it across disks, a copy and then a delete.
    QString OtherDisk() {
        struct stat here {};
        struct stat shm {};
        if (::stat(QFile::encodeName(home.path()).constData(), &here) == 0 &&
            ::stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev && elsewhere.isValid())
            return elsewhere.path();
        return home.filePath("elsewhere");
    }

    static int Run(const QString& program, const QStringList& arguments,
                   QString* output = nullptr) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(Testing::BusyMachineMs))
            return -1;
        if (output)
            *output = QString::fromLocal8Bit(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Moves the folder as mv does to another disk; true when every file went.
    bool MoveToOtherDisk(const QString& folder, const QString& to, QString* output) {
        QDir().mkpath(QFileInfo(to).path());
        if (OtherDisk() != home.filePath("elsewhere"))
            return Run("mv", {folder, to}, output) == 0;
        return Run("cp", {"-a", folder, to}, output) == 0 &&
               Run("rm", {"-rf", folder}, output) == 0;
    }

    // Each recipient mailed once, or left unmailed and reported as unanswered.
    void ExpectEachMailedOnce(int first, const QStringList& to) {
        const QMap<QString, int> counts = Counts(first);
        for (const QString& address : to)
            if (counts.value(address) != 0 || !ReportedUnanswered(Log(), address))
                EXPECT_EQ(counts.value(address), 1) << address.toStdString() << "\n" << State();
    }

    // A folder linked back from where it stood becomes a plain folder again, put in place whole.
    void UnlinkFolder(const QString& folder, const QString& target) {
        if (!QFileInfo(folder).isSymLink())
            return;
        QString output;
        ASSERT_EQ(Run("cp", {"-a", target, folder + ".back"}, &output), 0) << output.toStdString();
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(folder + ".back", folder));
    }

    QString errors;
    QTemporaryDir elsewhere{QStringLiteral("/dev/shm/corvimo-XXXXXX")};
};

TEST_F(FolderAwayTest, AFolderAwayForAMomentIsWaitedForAndEveryoneIsMailedOnce) {
    enum class Move { AwayAndBack, CopyPutBack, OtherDiskAndLinked };
    const struct {
        const char* name;
        Move move;
    } cases[] = {
        {"moved away and back", Move::AwayAndBack},
        {"moved away, its copy put back", Move::CopyPutBack},
        {"moved to another disk and linked back", Move::OtherDiskAndLinked},
    };
    constexpr int Recipients = 8;
    captureErrors = true;
    const QString folder = paths.DataFolder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int round = int(&c - cases);
        QStringList to;
        for (int i = 1; i <= Recipients; ++i)
            to << QStringLiteral("away%1-%2@example.org").arg(round).arg(i);
        Queue(QStringLiteral("Away%1").arg(round), to, true);
        const int first = Total();
        // The third message's answer waits while the folder moves.
        WriteBytes(home.filePath("hold"), to[2].toUtf8());
        errors.clear();
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return Total() - first >= 3; }, 60000)) << State();
        const QString away = folder + QStringLiteral(".away");
        const QString other = OtherDisk() + QStringLiteral("/Korb%1").arg(round);
        QString output;
        switch (c.move) {
        case Move::AwayAndBack:
        case Move::CopyPutBack:
            ASSERT_TRUE(QDir().rename(folder, away));
            break;
        case Move::OtherDiskAndLinked:
            ASSERT_TRUE(MoveToOtherDisk(folder, other, &output)) << output.toStdString();
            break;
        }
        QFile::remove(home.filePath("hold"));
        ASSERT_TRUE(Says(QStringLiteral("the send run waits for it"))) << errors.toStdString();
        switch (c.move) {
        case Move::AwayAndBack:
            ASSERT_TRUE(QDir().rename(away, folder));
            break;
        case Move::CopyPutBack:
            ASSERT_EQ(Run("cp", {"-a", away, folder}, &output), 0) << output.toStdString();
            ASSERT_TRUE(QDir(away).removeRecursively());
            break;
        case Move::OtherDiskAndLinked:
            ASSERT_TRUE(QFile::link(other, folder));
            break;
        }
        ASSERT_TRUE(Testing::PollUntil([&] { return Finished(); }, 60000))
            << State() << errors.toStdString();
        EXPECT_EQ(tavrels->state(), QProcess::Running) << errors.toStdString();
        Kill();
        EXPECT_TRUE(Log().contains(QStringLiteral("Notice: The data folder was away from")))
            << State();
        ExpectEachMailedOnce(first, to);
        // The next round in a plain folder again.
        ASSERT_NO_FATAL_FAILURE(UnlinkFolder(folder, other));
    }
}

// A copy of the folder is taken while the run sends, and put in its place: a backup restored,
// or a move to another disk (a copy, then a delete) linked back. The copy's journal lacks the
// messages sent after it was taken; the run brings it up to date, so a kill and a restart then
// mail nobody twice.
TEST_F(FolderAwayTest, ACopyTakenWhileTheRunSendsIsBroughtUpToDateAndAKillMailsNobodyTwice) {
    enum class Move { CopyPutInPlace, OtherDiskLinkedBack };
    const struct {
        const char* name;
        Move move;
    } cases[] = {
        {"a copy taken earlier put in its place", Move::CopyPutInPlace},
        {"moved to another disk while it sends, and linked back", Move::OtherDiskLinkedBack},
    };
    constexpr int Recipients = 9;
    captureErrors = true;
    const QString folder = paths.DataFolder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int round = int(&c - cases);
        QStringList to;
        for (int i = 0; i < Recipients; ++i)
            to << QStringLiteral("copy%1-%2@example.org").arg(round).arg(i);
        Queue(QStringLiteral("Copied%1").arg(round), to, true);
        const int first = Total();
        const auto holdAt = [&](int index) {
            WriteBytes(home.filePath("hold"), to[index].toUtf8());
            return Testing::PollUntil([&] { return Total() - first > index; }, 60000);
        };
        WriteBytes(home.filePath("hold"), to[2].toUtf8());
        errors.clear();
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return Total() - first >= 3; }, 60000)) << State();
        const QString copy = c.move == Move::CopyPutInPlace
                                 ? folder + QStringLiteral(".copy")
                                 : OtherDisk() + QStringLiteral("/Copied%1").arg(round);
        QDir().mkpath(QFileInfo(copy).path());
        QString output;
        ASSERT_EQ(Run("cp", {"-a", folder, copy}, &output), 0) << output.toStdString();
        // Three more messages go while the copy stands aside.
        ASSERT_TRUE(holdAt(5)) << State();
        switch (c.move) {
        case Move::CopyPutInPlace:
            ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".old")));
            ASSERT_TRUE(QDir().rename(copy, folder));
            ASSERT_TRUE(holdAt(6)) << State();
            break;
        case Move::OtherDiskLinkedBack:
            ASSERT_EQ(Run("rm", {"-rf", folder}, &output), 0) << output.toStdString();
            WriteBytes(home.filePath("hold"), to[6].toUtf8());
            ASSERT_TRUE(Says(QStringLiteral("the send run waits for it"))) << errors.toStdString();
            ASSERT_TRUE(QFile::link(copy, folder));
            ASSERT_TRUE(Testing::PollUntil([&] { return Total() - first > 6; }, 60000)) << State();
            break;
        }
        Kill();
        QFile::remove(home.filePath("hold"));
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return Finished(); }, 60000))
            << State() << errors.toStdString();
        Kill();
        ExpectEachMailedOnce(first, to);
        // The next round in a plain folder again.
        ASSERT_NO_FATAL_FAILURE(UnlinkFolder(folder, copy));
    }
}

// A folder that stays away ends the wait: after five minutes (three seconds at this speed) the
// program ends with its code, naming the templates that stay queued; a stop asked for during the
// wait ends it at once. Put back, the next start mails everyone not mailed, once.
TEST_F(FolderAwayTest, AFolderThatStaysAwayEndsTheWaitAndTheNextStartTakesUp) {
    constexpr int Recipients = 6;
    captureErrors = true;
    const QString folder = paths.DataFolder;
    const QString away = folder + QStringLiteral(".away");
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped while it waits" : "away too long");
        QStringList to;
        for (int i = 1; i <= Recipients; ++i)
            to << QStringLiteral("gone%1-%2@example.org").arg(int(stop)).arg(i);
        const QString name = QStringLiteral("Gone%1").arg(int(stop));
        Queue(name, to, true);
        const int first = Total();
        WriteBytes(home.filePath("hold"), to[1].toUtf8());
        errors.clear();
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return Total() - first >= 2; }, 60000)) << State();
        ASSERT_TRUE(QDir().rename(folder, away));
        QFile::remove(home.filePath("hold"));
        ASSERT_TRUE(Says(QStringLiteral("the send run waits for it"))) << errors.toStdString();
        if (stop)
            ::kill(pid_t(tavrels->processId()), SIGTERM);
        ASSERT_TRUE(tavrels->waitForFinished(Testing::BusyMachineMs)) << errors.toStdString();
        Says(QString());
        EXPECT_EQ(tavrels->exitStatus(), QProcess::NormalExit);
        if (stop) {
            EXPECT_TRUE(errors.contains(QStringLiteral("was still away when the program was asked "
                                                       "to end")))
                << errors.toStdString();
        } else {
            EXPECT_EQ(tavrels->exitCode(), Tavrels::SendRunner::WriteFailedExit);
            EXPECT_TRUE(errors.contains(QStringLiteral("did not come back in time")))
                << errors.toStdString();
            EXPECT_TRUE(errors.contains(name + QStringLiteral(" stay queued")))
                << errors.toStdString();
        }
        ASSERT_TRUE(QDir().rename(away, folder));
        Start();
        ASSERT_TRUE(Testing::PollUntil([&] { return Finished(); }, 60000)) << State();
        Kill();
        ExpectEachMailedOnce(first, to);
    }
}

// An idle or sending scheduler makes nothing in a folder being moved to another disk, so the
// delete that ends the move completes; the folder linked back, the run goes on.
TEST_F(FolderAwayTest, AMoveToAnotherDiskCompletesWhileTheSchedulerRuns) {
    captureErrors = true;
    const QString folder = paths.DataFolder;
    Platform::IniFile::Write(paths.psOptionsFile, "Other", "OBO Interval", "0");
    Start();
    ASSERT_TRUE(Testing::PollUntil(
        [&] {
            return !Platform::FolderInstanceLock::PathFor(folder, "tavrels").isEmpty() &&
                   QFileInfo::exists(Platform::FolderInstanceLock::PathFor(folder, "tavrels"));
        },
        Testing::BusyMachineMs));
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const bool sending = round % 2 == 1;
        if (sending) {
            QStringList to;
            for (int i = 1; i <= 200; ++i)
                to << QStringLiteral("disk%1-%2@example.org").arg(round).arg(i);
            const int first = Total();
            Queue(QStringLiteral("Disk%1").arg(round), to, true);
            ASSERT_TRUE(Testing::PollUntil([&] { return Total() - first >= 5; }, 60000)) << State();
        }
        const QString other = OtherDisk() + QStringLiteral("/Moved%1").arg(round);
        QString output;
        ASSERT_TRUE(MoveToOtherDisk(folder, other, &output)) << output.toStdString();
        ASSERT_TRUE(QFile::link(other, folder));
        ASSERT_TRUE(Testing::PollUntil([&] { return Finished(); }, 60000))
            << State() << errors.toStdString();
        ASSERT_EQ(tavrels->state(), QProcess::Running) << errors.toStdString();
        // Back in place whole, in one step, for the next round.
        ASSERT_EQ(Run("cp", {"-a", other, folder + ".back"}, &output), 0) << output.toStdString();
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(folder + ".back", folder));
    }
}

} // namespace
