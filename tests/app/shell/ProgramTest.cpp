// The real program, started from a program folder of its own with a stand-in scheduler beside it.
#include "platform/files/StoredFile.h"
#include "platform/process/InstanceLock.h"
#include "tests/support/CrashCores.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/PollWait.h"
#include "tests/support/TableShard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(Bin());
        QFile::copy(QStringLiteral(CORVIMO_TAVREL), Bin() + "/tavrel");
        QFile::copy(QStringLiteral(CORVIMO_STANDIN), Bin() + "/tavrels");
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        for (const QString& name : built.entryList({"*.so*", "*.dll"}, QDir::Files))
            QFile::link(built.filePath(name), Bin() + "/" + name);
        for (const char* sub : {"data", "config", "run"})
            QDir().mkpath(root.filePath(sub));
        QFile::setPermissions(root.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A complete default account, so the start asks nothing.
        const QString data = root.filePath("data/Zelo/Korb/data");
        QDir().mkpath(data);
        const QByteArray account = "smtp.example.com\t25\t\tN\t\t\tMe\tme@example.com";
        QFile accounts(data + "/smtp.dll");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(account + "\r\n");
        QFile options(data + "/options.dll");
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[Proxy Server]\r\nUse=False\r\n[Other]\r\nStartup=Last\r\n"
                      "[SMTP Account]\r\nDefault=" +
                      account + "\r\n");
    }

    void TearDown() override {
        for (QProcess* program : programs) {
            program->kill();
            program->waitForFinished();
            delete program;
        }
        for (qint64 pid : Launched())
            ::kill(pid_t(pid), SIGKILL);
    }

    QString Bin() const { return root.filePath("bin"); }
    QString Log() const { return root.filePath("standin.log"); }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        env.insert("CORVIMO_STANDIN_LOG", Log());
        return env;
    }

    QProcess* Start(const QString& program, const QStringList& arguments) {
        auto* process = new QProcess;
        process->setProcessEnvironment(Environment());
        // A sanitizer's report of the program shows in this test's output.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted());
        programs << process;
        return process;
    }

    // The stand-in's lines: process id and arguments.
    QList<QStringList> Lines() const {
        QFile file(Log());
        QList<QStringList> lines;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    lines << QString::fromUtf8(line).split('\t');
        return lines;
    }

    QList<qint64> Launched() const {
        QList<qint64> pids;
        for (const QStringList& line : Lines())
            pids << line[0].toLongLong();
        return pids;
    }

    bool WaitForLines(int count) const {
        return Testing::PollUntil([&] { return Lines().size() >= count; }, Testing::BusyMachineMs,
                                  50);
    }

    static bool Alive(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z");
    }

    // Ends the program the way a session end does, without a question.
    static void Terminate(QProcess* program) {
        program->terminate();
        EXPECT_TRUE(program->waitForFinished(Testing::BusyMachineMs));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
    }

    QByteArray DataSnapshot() const {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QDirIterator it(root.filePath("data"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& name : files) {
            QFile file(name);
            file.open(QIODevice::ReadOnly);
            hash.addData(name.toUtf8());
            hash.addData(file.readAll());
        }
        return hash.result();
    }

    static QByteArray ReadBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    QList<QProcess*> programs;
};

TEST_F(ProgramTest, TheSchedulerGetsTheDebugSwitchOnlyForAWholeLineOfSlashD) {
    const struct {
        QStringList commandLine;
        QStringList expected;
    } cases[] = {{{}, {}}, {{"/d"}, {"/D"}}, {{"/D"}, {"/D"}}, {{"/D", "x"}, {}}, {{"x"}, {}}};
    int runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine.join(' ').toStdString());
        QProcess* program = Start(Bin() + "/tavrel", c.commandLine);
        ASSERT_TRUE(WaitForLines(++runs));
        EXPECT_EQ(Lines().last().mid(1), c.expected);
        Terminate(program);
        EXPECT_TRUE(Alive(Launched().last()));
    }
}

TEST_F(ProgramTest, TheSchedulerOfThisDataFolderIsReplacedAndOthersAreSpared) {
    QProcess* old = Start(Bin() + "/tavrels", {});
    ASSERT_TRUE(WaitForLines(1));
    // Another data folder's scheduler, of the same program.
    QProcessEnvironment otherEnv = Environment();
    otherEnv.insert("XDG_DATA_HOME", root.filePath("other-data"));
    auto* other = new QProcess;
    programs << other;
    other->setProcessEnvironment(otherEnv);
    other->start(Bin() + "/tavrels", {});
    ASSERT_TRUE(other->waitForStarted());
    ASSERT_TRUE(WaitForLines(2));

    QProcess* program = Start(Bin() + "/tavrel", {});
    ASSERT_TRUE(WaitForLines(3));
    EXPECT_TRUE(old->waitForFinished(Testing::BusyMachineMs));
    EXPECT_EQ(other->state(), QProcess::Running);
    const qint64 fresh = Launched().last();
    EXPECT_TRUE(Alive(fresh));
    Terminate(program);
}

// The scheduler runs in a session of its own: what a terminal does to the main program's process
// group when the user presses Ctrl-C or closes it does not reach the scheduler.
TEST_F(ProgramTest, CtrlCOrAHangUpOfTheMainProgramLeavesTheSchedulerRunning) {
    const QString lock =
        root.filePath("data/Zelo/locks/") +
        QFileInfo(Platform::InstanceLock::PathFor("tavrels", root.filePath("data/Zelo/Korb")))
            .fileName();
    int runs = 0;
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto* program = new QProcess;
        programs << program;
        program->setProcessEnvironment(Environment());
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->setChildProcessModifier([] { ::setpgid(0, 0); }); // as a shell's job
        program->start(Bin() + "/tavrel", {});
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(WaitForLines(++runs));
        const qint64 scheduler = Launched().last();
        ASSERT_EQ(Platform::InstanceLock::Holder(lock).Pid(), scheduler);

        ASSERT_EQ(::kill(-pid_t(program->processId()), signal), 0);
        ASSERT_TRUE(program->waitForFinished(Testing::BusyMachineMs));
        EXPECT_EQ(Platform::InstanceLock::Holder(lock).Pid(), scheduler);
    }
}

TEST_F(ProgramTest, ASecondStartEndsAtOnceAndAStartAfterAKilledOneRuns) {
    QProcess* first = Start(Bin() + "/tavrel", {});
    ASSERT_TRUE(WaitForLines(1));
    // The first one stopped, so that its own writes (its window's position) cannot be taken for
    // the second one's; it keeps its lock meanwhile.
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);
    const QByteArray before = DataSnapshot();

    QProcess* second = Start(Bin() + "/tavrel", {});
    ASSERT_TRUE(second->waitForFinished(Testing::BusyMachineMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(DataSnapshot(), before);
    EXPECT_EQ(Lines().size(), 1);

    first->kill();
    first->waitForFinished();
    QProcess* third = Start(Bin() + "/tavrel", {});
    ASSERT_TRUE(WaitForLines(2));
    EXPECT_EQ(third->state(), QProcess::Running);
    Terminate(third);
}

// Its memory holds clear passwords while it sends: a crash must not leave them in a core file,
// whatever core size the user allows.
// A session that ends while the splash shows ends the program too, instead of leaving it
// running with no one to ask.
TEST_F(ProgramTest, ASessionEndDuringTheSplashEndsTheProgram) {
    QProcess* program = Start(Bin() + "/tavrel", {});
    const QString status = QStringLiteral("/proc/%1/status").arg(program->processId());
    const auto catchesTerm = [&] {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
        return false;
    };
    ASSERT_TRUE(Testing::PollUntil(catchesTerm, Testing::BusyMachineMs));
    Terminate(program);
}

// The most memory the started program may take while it refuses a file; reading the 2 GB file
// would take ten times more. A sanitizer build adds its shadow memory and the quarantine of freed
// blocks, which take the program past 230 MB there: it gets twice the room.
#if defined(__has_feature) // clang names the sanitizer this way, GCC by __SANITIZE_ADDRESS__
#if __has_feature(address_sanitizer)
#define CORVIMO_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(CORVIMO_ADDRESS_SANITIZER)
constexpr qint64 StartPeakMb = 400;
#else
constexpr qint64 StartPeakMb = 200;
#endif

// Each file the program reads as it starts, in turn a pipe, a link to /dev/zero, a 2 GB sparse
// file and a folder: the program names the file, takes far less memory than reading it would,
// comes up and starts its scheduler, and ends on SIGTERM. A program stuck at the pipe would do
// none of it; the test never opens the pipe itself.
TEST_F(ProgramTest, EachFileTheStartReadsIsRefusedByNameAndTheProgramComesUp) {
    using Kind = Platform::StoredFile::Kind;
    const QString config = root.filePath("config/Zelo/Korb");
    const QString data = root.filePath("data/Zelo/Korb/data");
    // Read by the start and passed over when refused; the options, the accounts and the
    // templates' conversion record are named in a box once the window is up.
    const struct {
        QString file;
        Kind kind;
    } files[] = {
        {config + "/registry.json", Kind::Record},
        {config + "/settings.ini", Kind::Record},
        {data + "/prompts.dll", Kind::Record},
        {data + "/senders.dll", Kind::Record},
        {data + "/signs/signs.dll", Kind::Record},
        {data + "/macros.dll", Kind::Record},
        {data + "/options.dll", Kind::Record},
        {data + "/smtp.dll", Kind::Record},
        {data + "/templates/upgrades.dll", Kind::Record},
    };
    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    int index = 0;
    int runs = 0;
    for (const auto& file : files) {
        for (const auto& obstacle : Testing::Obstacles) {
            if (!shard.Takes(index++))
                continue;
            SCOPED_TRACE(file.file.toStdString() + " as a " + obstacle.name);
            const QString saved = file.file + ".saved";
            ASSERT_TRUE(!QFileInfo::exists(file.file) || QFile::rename(file.file, saved));
            Testing::PutObstacle(file.file, obstacle.obstacle);
            struct stat before {};
            ASSERT_EQ(::lstat(QFile::encodeName(file.file).constData(), &before), 0);
            const QString errors = root.filePath(QStringLiteral("stderr-%1").arg(index));

            auto* program = new QProcess;
            programs << program;
            program->setProcessEnvironment(Environment());
            program->setStandardErrorFile(errors);
            program->start(Bin() + "/tavrel", {});
            ASSERT_TRUE(program->waitForStarted());
            const QByteArray refusal = Platform::StoredFile::Refusal(file.file, file.kind).toUtf8();
            EXPECT_TRUE(Testing::PollUntil(
                [&] { return ReadBytes(errors).contains(refusal) && Lines().size() > runs; },
                Testing::BusyMachineMs, 50))
                << "standard error:\n"
                << ReadBytes(errors).toStdString();
            runs = int(Lines().size());
            const qint64 peak = Testing::PeakMb(program->processId());
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, StartPeakMb);
            Terminate(program);
            // Left as it was: never replaced, whatever the start wrote.
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(file.file).constData(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_size, before.st_size);
            Testing::ClearObstacle(file.file);
            ASSERT_TRUE(!QFileInfo::exists(saved) || QFile::rename(saved, file.file));
        }
    }
}

TEST_F(ProgramTest, ACrashWritesNoCoreFile) {
    if (!Testing::CoresAreFilesInTheWorkingFolder())
        GTEST_SKIP() << "cores are not written as files here";
    QProcess program;
    program.setProcessEnvironment(Environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Testing::AllowCores(program, root.filePath("crash"));
    program.start(Bin() + "/tavrel", {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(Testing::WaitForNoCores(program.processId()));
    EXPECT_EQ(Testing::CrashAndListCores(program, root.filePath("crash")), QStringList());
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
}

} // namespace
