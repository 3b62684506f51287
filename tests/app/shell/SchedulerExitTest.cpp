// File > Exit ends the scheduler of this program's data folder gently and no other: the real
// scheduler, mid-way through a one-by-one send, finishes the message it is sending, writes
// where it stopped and exits; a scheduler of another data folder keeps running. The scheduler
// runs as a copy under a name of its own, so that nothing that ends programs by name ends it.
#include "ShellFixture.h"

#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/sending/SendLog.h"
#include "platform/ini/IniFile.h"
#include "tests/app/support/FakeHtmlEditor.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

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

class SchedulerExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(Faketime)));
        ASSERT_TRUE(server.isRunning());
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
        // The server holds each message 1.5 s before it answers, so the exit comes while the
        // scheduler is sending one.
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
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        ASSERT_TRUE(QFile::copy(built.filePath("tavrels"), bin.filePath("tavrels-exit")));
        ASSERT_TRUE(QFile::copy(built.filePath("tips.dll"), bin.filePath("tips.dll")));
        for (const QString& name : built.entryList({"*.so*"}, QDir::Files))
            QFile::link(built.filePath(name), bin.filePath(name));
        formerRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }

    void TearDown() override {
        if (formerRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", formerRuntime);
        for (QProcess* process : {&own, &other})
            if (process->state() != QProcess::NotRunning) {
                ::kill(pid_t(process->processId()), SIGKILL);
                process->waitForFinished(5000);
            }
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
        process.start(bin.filePath("tavrels-exit"), {});
        ASSERT_TRUE(process.waitForStarted());
    }

    QStringList Log() const {
        return QString::fromUtf8(
                   Read(Mailcore::SendLog::PathFor(Mailcore::DataFolders::Paths().psLogsPath,
                                                   QDate::currentDate())))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    Peers::SmtpServer server{{.dataDelayMs = 1500}};
    QTemporaryDir runtime;
    QTemporaryDir bin;
    QByteArray formerRuntime;
    QTemporaryDir otherHome;
    QProcess own;
    QProcess other;
    Testing::FakeTray tray;
};

TEST_F(SchedulerExitTest, FileExitLetsItsOwnSchedulerFinishTheMessageAndSparesOthers) {
    Start(other, otherHome.path());
    Start(own, qEnvironmentVariable("XDG_DATA_HOME"));
    ASSERT_TRUE(Testing::PollUntil([&] { return server.messages().size() == 1; }, 30000, 20));
    QThread::msleep(300); // the second message is on its way

    Tavrel::frmPubMain main(&tray, Testing::FakeEditors());
    main.Menus().Item(QStringLiteral("menfx"))->trigger();

    EXPECT_TRUE(own.waitForFinished(5000));
    EXPECT_EQ(own.exitStatus(), QProcess::NormalExit);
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
    const QStringList log = Log();
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(log.size() - 4, 3),
              (QStringList{"Stopped: 2 of 3 message(s) sent.",
                           "Sent to: a@example.org, b@example.org", "Not reached: c@example.org"}));
    EXPECT_TRUE(log.last().startsWith("End: "));
    // The rest waits for the next start.
    EXPECT_EQ(Read(Mailcore::DataFolders::Paths().QueuesFile), "Letter\r\n");
}

} // namespace
