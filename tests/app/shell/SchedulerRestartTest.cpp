// The main program's own scheduler, the real one, is ended gently while the window goes on:
// File > Exit while it sends a one-by-one message lets it finish that message, record where it
// stopped and exit, and spares another data folder's scheduler; a start-up shows its window at
// once and starts a new scheduler only once the old one has finished. The SMTP server answers
// each message only when the test lets it, so the test knows which message is in hand, and it
// lets it from a timer of the window's thread: a window that waited would never get there.
#include "ShellFixture.h"

#include "app/shell/SchedulerRestart.h"
#include "app/shell/StartUp.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/sending/SendLog.h"
#include "platform/ini/IniFile.h"
#include "platform/process/InstanceLock.h"
#include "tests/app/support/FakeHtmlEditor.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Testing {
namespace {

constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
constexpr int Patience = 60000;

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program folder: the real scheduler under its own name, its tips and libraries.
void FillProgramFolder(const QString& bin) {
    const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
    ASSERT_TRUE(QFile::copy(built.filePath("tavrels"), bin + "/tavrels"));
    ASSERT_TRUE(QFile::copy(built.filePath("tips.dll"), bin + "/tips.dll"));
    for (const QString& name : built.entryList({"*.so*"}, QDir::Files))
        QFile::link(built.filePath(name), bin + '/' + name);
}

class SchedulerRestartTest : public ShellFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(Faketime)));
        ASSERT_TRUE(server.isRunning());
        // A data and runtime folder of this test's own.
        for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            former.insert(name, qgetenv(name));
        ASSERT_TRUE(QDir().mkpath(home.filePath("run")));
        QFile::setPermissions(home.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", home.filePath("run").toLocal8Bit());
        ShellFixture::SetUp();
        const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
        const QByteArray account = "127.0.0.1\t" + QByteArray::number(server.port()) +
                                   "\tN\tN\t\t\tDesk\tdesk@example.org\t\t\t/SAEND";
        Write(paths.psSMTPFile, account + "\r\n");
        Platform::IniFile::Write(paths.psOptionsFile, "SMTP Account", "Default",
                                 QString::fromLatin1(account));
        Platform::IniFile::Write(paths.psOptionsFile, "Other", "OBO Interval", "0");
        Write(paths.psTemplatesPath + "/head_Letter.dll",
              "[Head]\r\nSMTP Account=desk@example.org\r\nSender=desk@example.org\r\n"
              "Reply Receiver=desk@example.org\r\nTo=a@example.org, b@example.org, "
              "c@example.org\r\nDate & Time=Actual\r\nType=Plain\r\nReceipt=False\r\n"
              "One By One=True\r\nSubject=" +
                  QByteArray("Letter").toBase64() + "\r\n");
        Write(paths.psTemplatesPath + "/content_Letter.dll", "Hello");
        Write(paths.QueuesFile, "Letter\r\n");
        FillProgramFolder(bin.path());
    }

    void TearDown() override {
        // A scheduler the start-up started is no child of the test's QProcesses.
        const Platform::ProcessHandle started =
            Platform::InstanceLock::Holder(Mailcore::DataFolders::SchedulerLock());
        if (started.Signal(SIGKILL))
            PollUntil([&] { return started.Ended(); }, Testing::BusyMachineMs);
        for (QProcess* process : {&own, &other})
            if (process->state() != QProcess::NotRunning) {
                ::kill(pid_t(process->processId()), SIGKILL);
                process->waitForFinished(5000);
            }
        for (auto it = former.cbegin(); it != former.cend(); ++it)
            it.value().isEmpty() ? qunsetenv(it.key()) : qputenv(it.key(), it.value());
        ShellFixture::TearDown();
    }

    // The real scheduler for the data folder under dataHome, at a hundred times the speed.
    void Start(QProcess& process, const QString& dataHome) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dataHome);
        env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
        env.insert("FAKETIME", "+0 x100");
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Peers::EndWithTest(process);
        process.start(bin.filePath("tavrels"), {});
        ASSERT_TRUE(process.waitForStarted());
    }

    // Lets the held message go once the window's thread has run a few timer ticks.
    void ReleaseFromTheEventLoop() {
        ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (++ticks == 3)
                server.release();
        });
        timer.start(10);
    }

    QStringList Log() const {
        return QString::fromUtf8(
                   Read(Mailcore::SendLog::PathFor(Mailcore::DataFolders::Paths().psLogsPath,
                                                   QDate::currentDate())))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // The log's last block ends with these lines and its "End:" line.
    void ExpectStoppedBlock(const QStringList& lines) const {
        const QStringList log = Log();
        ASSERT_GT(log.size(), lines.size());
        EXPECT_EQ(log.mid(log.size() - lines.size() - 1, lines.size()), lines)
            << log.join(u'\n').toStdString();
        EXPECT_TRUE(log.last().startsWith("End: "));
    }

    static Peers::SmtpServerOptions Holding() {
        Peers::SmtpServerOptions options;
        options.holdData = true;
        return options;
    }

    Peers::SmtpServer server{Holding()};
    QTemporaryDir home;
    QTemporaryDir bin;
    QTemporaryDir otherHome;
    QMap<const char*, QByteArray> former;
    QProcess own;
    QProcess other;
    FakeTray tray;
    QTimer timer;
    int ticks = 0;
};

TEST_F(SchedulerRestartTest, FileExitLetsItsOwnSchedulerFinishTheMessageAndSparesOthers) {
    Start(other, otherHome.path());
    Start(own, qEnvironmentVariable("XDG_DATA_HOME"));
    ASSERT_TRUE(PollUntil([&] { return server.arrived() == 1; }, Patience));
    server.release();
    ASSERT_TRUE(PollUntil([&] { return server.arrived() == 2; }, Patience)); // b's in hand

    Tavrel::frmPubMain main(&tray, FakeEditors());
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QSignalSpy unloaded(&main, &Tavrel::frmPubMain::Unloaded);
    ReleaseFromTheEventLoop();
    // File > Exit by its keys, as a user gives it.
    QTest::keyClick(&main, Qt::Key_F, Qt::AltModifier);
    auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(file, nullptr);
    QTest::keyClick(file, Qt::Key_X);
    EXPECT_EQ(unloaded.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unloaded.count() == 1; }, Patience));
    EXPECT_GE(ticks, 3);

    // The event loop that waited may have seen it end already.
    ASSERT_TRUE(own.state() == QProcess::NotRunning || own.waitForFinished(Testing::BusyMachineMs));
    EXPECT_EQ(own.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(own.exitCode(), 0);
    EXPECT_EQ(other.state(), QProcess::Running);
    // The message in hand was finished, the third never begun.
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[1].rcptTos, QStringList{"b@example.org"});
    QString body;
    for (const QJsonObject& part : Peers::MimeReader::parts(Peers::MimeReader::read(mails[1].file)))
        if (part["content_type"].toString() == "text/plain")
            body = part["text"].toString();
    EXPECT_EQ(body.trimmed(), "Hello");
    EXPECT_EQ(server.arrived(), 2);
    ExpectStoppedBlock({"Stopped: 2 of 3 message(s) sent.", "Sent to: a@example.org, b@example.org",
                        "Not reached: c@example.org"});
    // The rest waits for the next start.
    EXPECT_EQ(Read(Mailcore::DataFolders::Paths().QueuesFile), "Letter\r\n");
}

TEST_F(SchedulerRestartTest, AStartUpShowsTheWindowAtOnceAndReplacesTheSchedulerOnceItFinished) {
    Start(own, qEnvironmentVariable("XDG_DATA_HOME"));
    ASSERT_TRUE(PollUntil([&] { return server.arrived() == 1; }, Patience)); // a's in hand

    Platform::InstanceLock instance(home.filePath("main.lock"));
    Tavrel::StartUp startUp({}, bin.path(), instance, &tray, FakeEditors());
    ASSERT_EQ(startUp.Form_Initialize(), Tavrel::StartUp::Result::Run);
    QSignalSpy finished(&startUp, &Tavrel::StartUp::Finished);
    ReleaseFromTheEventLoop();
    startUp.tim_Timer();
    EXPECT_TRUE(startUp.Main()->isVisible());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(own.state(), QProcess::Running);

    const auto replaced = [&] {
        const Platform::ProcessHandle holder =
            Platform::InstanceLock::Holder(Mailcore::DataFolders::SchedulerLock());
        return own.state() == QProcess::NotRunning && holder.Valid() &&
               holder.Pid() != own.processId();
    };
    ASSERT_TRUE(QTest::qWaitFor(replaced, Patience));
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(own.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.messages().size(), 1);
    ExpectStoppedBlock({"Stopped: 1 of 3 message(s) sent.", "Sent to: a@example.org",
                        "Not reached: b@example.org, c@example.org"});
}

// Under "/D" a scheduler that cannot be started is a failure that ends the program with its
// report, whether the program is missing or the user may start no more processes.
TEST(SchedulerRestartDeathTest, AFailedStartIsReportedNeverAnAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir bin; // open to the user the test may become
    QFile::setPermissions(bin.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    FillProgramFolder(bin.path());
    QTemporaryDir empty;
    const auto start = [](const QString& folder, bool noMoreProcesses) {
        ASSERT_TRUE(Mailcore::DataFolders::ResolvePaths());
        if (noMoreProcesses) {
            const rlimit none{0, 0};
            // Root is not held to the limit: the test then runs as nobody.
            if ((geteuid() == 0 &&
                 (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) ||
                setrlimit(RLIMIT_NPROC, &none) != 0)
                std::_Exit(3);
        }
        Mailcore::ErrorPolicy::Debug(true);
        Tavrel::SchedulerRestart restart;
        restart.Restart(folder, {});
        QTest::qWait(Patience);
        std::_Exit(2);
    };
    EXPECT_EXIT(start(empty.path(), false), ::testing::ExitedWithCode(1),
                "Failed: Start the scheduler program");
    EXPECT_EXIT(start(bin.path(), true), ::testing::ExitedWithCode(1),
                "Failed: Start the scheduler program");
}

} // namespace
} // namespace Testing
