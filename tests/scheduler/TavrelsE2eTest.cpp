// The real scheduler program, headless, against a real data folder and SMTP server. It runs
// with Debian's libfaketime at ten times the speed, so its minute timer ticks every six
// seconds. The library is preloaded into the program itself, so the test ends it by its own id.
// It runs a copy under a name of its own, so that nothing that ends programs by name ends it.
#include "mailcore/data/DataPaths.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateWriter.h"

#include "SchedulerFixture.h"

#include "platform/ini/IniFile.h"
#include "tests/support/CrashCores.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/SocksProxy.h"
#include "tests/support/peers/TestCa.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QThread>

#include <csignal>

namespace {

using SchedulerTest::ReadBytes;
using SchedulerTest::WriteBytes;

constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
const QString Built = QStringLiteral(CORVIMO_BIN_DIR "/tavrels");

quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QString Account(quint16 port, const QString& address, const QString& security = "T") {
    return QStringList{"127.0.0.1", QString::number(port),
                       security,    "Y",
                       "user",      "secret",
                       "Desk",      address,
                       "",          "",
                       "/SAEND"}
        .join(u'\t');
}

QStringList CrLfLines(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class TavrelsE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(Built));
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        QDir().mkpath(home.filePath("bin"));
        Tavrels = home.filePath("bin/tavrels-e2e");
        ASSERT_TRUE(QFile::copy(Built, Tavrels));
        ASSERT_TRUE(QFile::copy(built.filePath("tips.dll"), home.filePath("bin/tips.dll")));
        for (const QString& name : built.entryList({"*.so*"}, QDir::Files))
            QFile::link(built.filePath(name), home.filePath("bin/" + name));
        ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(Faketime)));
        ASSERT_TRUE(Peers::TestCa::trusted().isValid());
        ASSERT_TRUE(home.isValid());
        paths = Mailcore::DataPaths::FromRoot(home.filePath("data-home"));
        for (const QString& folder :
             {paths.DataPath, paths.psTemplatesPath, paths.psLogsPath, paths.psZipsPath})
            ASSERT_TRUE(QDir().mkpath(folder));
        QDir().mkpath(home.filePath("runtime"));
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Option("Proxy Server", "Use", "False");
        Option("Other", "OBO Interval", "0");
        Option("Other", "Del Folder", "True");
    }

    void TearDown() override {
        for (QProcess* process : running)
            Stop(*process);
        qDeleteAll(running);
    }

    void Option(const char* section, const char* key, const QString& value) {
        Platform::IniFile::Write(paths.psOptionsFile, QLatin1String(section), QLatin1String(key),
                                 value);
    }

    void Lines(const QString& path, const QStringList& lines) {
        QByteArray text;
        for (const QString& line : lines)
            text += line.toUtf8() + "\r\n";
        WriteBytes(path, text);
    }

    // A one-by-one template with an attached folder, due in the coming minute.
    void ScheduleTemplate() {
        folder = home.filePath("report");
        WriteBytes(folder + "/figures.txt", "1 2 3");
        WriteBytes(folder + "/deep/notes.txt", "notes");
        WriteBytes(paths.psTemplatesPath + "/head_Weekly.dll",
                   ("[Head]\r\nSMTP Account=desk@example.org\r\nSender=Desk <desk@example.org>\r\n"
                    "To=Ann <a@example.org>\r\nCC=b@example.org\r\nBCC=c@example.org\r\n"
                    "Date & Time=Actual\r\nType=Plain\r\nEncoding=utf-8\r\nPriority=Normal\r\n"
                    "Receipt=False\r\nOne By One=True\r\nAttachments=" +
                    folder.toUtf8() + "\r\nSubject=" + QByteArray("Weekly report").toBase64() +
                    "\r\n"));
        WriteBytes(paths.psTemplatesPath + "/content_Weekly.dll", "Hello {Full Name}");
        Lines(paths.psTemplatesFile, {"Weekly"});
        Lines(paths.psMacrosFile, {"{Full Name}\t \tRecipient Information\tD"});
        // Started a few seconds before a minute ends, the program's first scan could fall two
        // minutes on; wait for the next minute then.
        while (QTime::currentTime().second() > 50)
            QThread::msleep(500);
        const QTime next = QTime::currentTime().addSecs(60);
        Lines(paths.psTemplatesPath + "/sche_Weekly.dll",
              {Mailcore::ScheduleEntry::Daily(QTime(next.hour(), next.minute()))});
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home.filePath("data-home"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("SSL_CERT_FILE", Peers::TestCa::trusted().caFile());
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    QProcess& Start(bool fast = true, const QProcessEnvironment& extra = {}) {
        auto* process = new QProcess;
        running << process;
        QProcessEnvironment env = Environment();
        env.insert(extra);
        if (fast) {
            env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
            env.insert("FAKETIME", "+0 x10");
            // a sanitizer build refuses a library loaded before its runtime
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        }
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Peers::EndWithTest(*process);
        process->start(Tavrels, {});
        process->waitForStarted();
        return *process;
    }

    static void Stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }

    QStringList Log() const {
        static const QRegularExpression stamp(QStringLiteral("^(Begin|End|Date & Time): .*$"));
        QStringList lines = CrLfLines(
            ReadBytes(Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate())));
        for (QString& line : lines)
            line.replace(stamp, QStringLiteral("\\1: *"));
        return lines;
    }

    QTemporaryDir home;
    QString Tavrels;
    Mailcore::DataPaths paths;
    QString folder;
    QList<QProcess*> running;
};

TEST_F(TavrelsE2eTest, SendsADueOneByOneTemplateAndLogsItsBlock) {
    Peers::SmtpServer server({.mode = Peers::SmtpMode::StartTls, .authRequired = true});
    ASSERT_TRUE(server.isRunning());
    // The template's account is down; the default works.
    const QString down = Account(ClosedPort(), "desk@example.org", "N");
    const QString working = Account(server.port(), "other@example.org");
    Lines(paths.psSMTPFile, {down, working});
    Option("SMTP Account", "Default", working);
    ScheduleTemplate();

    QProcess& tavrels = Start();
    ASSERT_TRUE(Testing::PollUntil(
        [&] {
            return server.messages().size() == 3 && Log().contains("End: *") &&
                   ReadBytes(paths.QueuesFile).isEmpty();
        },
        40000, 200))
        << Log().join(u'\n').toStdString()
        << "\nqueue: " << ReadBytes(paths.QueuesFile).toStdString()
        << "\nschedule: " << ReadBytes(paths.psTemplatesPath + "/sche_Weekly.dll").toStdString()
        << "\nnow: " << QTime::currentTime().toString().toStdString();
    const QList<Peers::ReceivedMail> mails = server.messages();
    QStringList recipients;
    for (const auto& mail : mails) {
        ASSERT_EQ(mail.rcptTos.size(), 1);
        recipients << mail.rcptTos.first();
        EXPECT_TRUE(mail.tls);
        EXPECT_EQ(mail.authUser, "user");
    }
    EXPECT_EQ(recipients, (QStringList{"a@example.org", "b@example.org", "c@example.org"}));

    QByteArray golden = ReadBytes(CORVIMO_TEST_DATA_DIR "/automatic.log");
    golden.replace("{FOLDER}", folder.toUtf8());
    EXPECT_EQ(Log(), CrLfLines(golden));
    EXPECT_TRUE(SchedulerTest::ReadBytes(paths.QueuesFile).isEmpty());

    const QString archive = paths.psZipsPath + "/scheduler/report.zip";
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sys, zipfile; print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))",
                  archive});
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(),
              "['deep/', 'deep/notes.txt', 'figures.txt']");
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(tavrels.state(), QProcess::Running);
}

TEST_F(TavrelsE2eTest, SendsThroughAProxyWithUserAndPasswordAndNothingWithAWrongPassword) {
    Peers::SmtpServer server({.mode = Peers::SmtpMode::StartTls, .authRequired = true});
    Peers::SocksProxy proxy("puser", "ppass");
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(proxy.isRunning());
    const QString working = Account(server.port(), "desk@example.org");
    Lines(paths.psSMTPFile, {working});
    Option("SMTP Account", "Default", working);
    // The proxy test reaches the local server, never a host outside.
    const QString settings = home.filePath("config/Zelo/Korb/settings.ini");
    QDir().mkpath(QFileInfo(settings).path());
    Platform::IniFile::Write(settings, "Settings", "ProxyTestHost", "127.0.0.1");
    Platform::IniFile::Write(settings, "Settings", "ProxyTestPort", QString::number(server.port()));
    Option("Proxy Server", "Use", "True");
    const auto proxyLine = [&](const QString& password) {
        return QStringList{"Socks5", "127.0.0.1", QString::number(proxy.port()), "Y", "puser",
                           password, "/PSEND"}
            .join(u'\t');
    };
    Option("Proxy Server", "Default", proxyLine("wrong"));
    ScheduleTemplate();

    QProcess& refused = Start();
    ASSERT_TRUE(Testing::PollUntil(
        [&] { return !Log().filter("Error: Proxy use is switched on").isEmpty(); }, 40000, 200))
        << Log().join(u'\n').toStdString();
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(CrLfLines(ReadBytes(paths.QueuesFile)), QStringList{"Weekly"});
    Stop(refused);

    Option("Proxy Server", "Default", proxyLine("ppass"));
    Start();
    ASSERT_TRUE(Testing::PollUntil(
        [&] { return server.messages().size() == 3 && ReadBytes(paths.QueuesFile).isEmpty(); },
        40000, 200))
        << Log().join(u'\n').toStdString();
    for (const auto& mail : server.messages()) {
        EXPECT_TRUE(mail.tls);
        EXPECT_EQ(mail.authUser, "user");
    }
    EXPECT_TRUE(Log().contains("Total of 3 message(s) sent successfully:"))
        << Log().join(u'\n').toStdString();
}

// A To list far beyond the 65,534 characters a profile value once held, saved by the template
// writer, queued, and sent by the scheduler in one mail: every address is served, each once.
TEST_F(TavrelsE2eTest, SendsATemplateOfAHundredThousandRecipientsWhole) {
    constexpr int Count = 100000;
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    Lines(paths.psSMTPFile, {Account(server.port(), "desk@example.org", "N")});
    QStringList addresses;
    for (int i = 0; i < Count; ++i)
        addresses << QStringLiteral("r%1@example.org").arg(i);
    Mailcore::TemplateData data;
    data.Account = "desk@example.org";
    data.ActualSender = true;
    data.ActualReply = true;
    data.To = addresses.join(QStringLiteral(", "));
    data.Subject = "Everyone";
    data.ActualDate = true;
    data.PlainText = true;
    data.Encoding = "utf-8";
    data.Content = "Hello all";
    ASSERT_TRUE(Mailcore::TemplateWriter(paths.psTemplatesPath).Write("Everyone", data).Written);
    // Queued as a due schedule queues it, so no minute boundary is waited for.
    Lines(paths.QueuesFile, {"Everyone"});

    // The log without the lines that list every address.
    const auto shortLog = [&] {
        QStringList lines = Log();
        lines.removeIf([](const QString& line) { return line.size() > 200; });
        return lines.join(u'\n').toStdString();
    };
    // A main program started by a test running beside this one ends every scheduler by its
    // name; the queued template then waits for the next start.
    for (int start = 0; start < 3 && !Log().contains("End: *"); ++start) {
        QProcess& tavrels = Start();
        Testing::PollUntil([&] { return Log().contains("End: *") || tavrels.waitForFinished(0); },
                           170000, 200);
    }
    ASSERT_TRUE(Log().contains("End: *")) << shortLog();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1) << shortLog();
    const QStringList served = mails.first().rcptTos;
    EXPECT_EQ(served.size(), Count);
    EXPECT_EQ(QSet<QString>(served.begin(), served.end()),
              QSet<QString>(addresses.begin(), addresses.end()));
    EXPECT_TRUE(Log().contains("The message was sent successfully.")) << shortLog();
}

// The send run's libraries (TLS, password keys, archives) are loaded for the first run that
// has work, not while the scheduler idles all day. The dynamic loader's own trace tells: the
// program's /proc/PID/maps is closed to an ordinary user once it has made itself non-dumpable.
TEST_F(TavrelsE2eTest, MapsTheSendLibrariesOnlyOnceARunHasWork) {
    const QStringList sendLibraries{"libtavrelssend", "libssl", "libcrypto", "libsodium", "libzip"};
    QProcessEnvironment trace;
    trace.insert("LD_DEBUG", "files");
    trace.insert("LD_DEBUG_OUTPUT", home.filePath("loader"));
    QProcess& tavrels = Start(true, trace);
    const auto mapped = [&] {
        const QByteArray loaded =
            ReadBytes(home.filePath(QStringLiteral("loader.%1").arg(tavrels.processId())));
        EXPECT_TRUE(loaded.contains("/libQt6Core.so")) << "no loader trace";
        QStringList found;
        for (const QString& library : sendLibraries)
            if (loaded.contains(QByteArray("/" + library.toUtf8())))
                found << library;
        return found;
    };
    // Past two scans and an empty send run (65.5 s) at ten times the speed.
    QThread::sleep(8);
    ASSERT_EQ(tavrels.state(), QProcess::Running);
    EXPECT_EQ(mapped(), QStringList());

    // A queued name whose template is gone: the run logs it and takes it off the queue.
    Lines(paths.QueuesFile, {"Gone"});
    ASSERT_TRUE(
        Testing::PollUntil([&] { return ReadBytes(paths.QueuesFile).isEmpty(); }, 20000, 200))
        << Log().join(u'\n').toStdString();
    EXPECT_EQ(mapped(), sendLibraries);
}

// A scheduler installed without its send library keeps running, says why in the log, once, and
// keeps the names queued for a start that has it.
TEST_F(TavrelsE2eTest, WithoutTheSendLibraryARunLogsWhyAndKeepsTheNames) {
    ASSERT_TRUE(QFile::remove(home.filePath("bin/libtavrelssend.so")));
    Lines(paths.QueuesFile, {"Weekly"});
    QProcess& tavrels = Start();
    const auto errors = [&] {
        return Log().filter(QRegularExpression("^Error: "));
    };
    ASSERT_TRUE(Testing::PollUntil([&] { return !errors().isEmpty(); }, 20000, 200));
    // Two more send runs.
    QThread::sleep(14);
    ASSERT_EQ(errors().size(), 1) << Log().join(u'\n').toStdString();
    EXPECT_TRUE(errors().first().contains("libtavrelssend.so")) << errors().first().toStdString();
    EXPECT_EQ(tavrels.state(), QProcess::Running);
    EXPECT_EQ(ReadBytes(paths.QueuesFile), "Weekly\r\n");
}

TEST_F(TavrelsE2eTest, OneCopyPerDataFolderAndARestartAfterAKillTakesOver) {
    QProcess& first = Start(false);
    QThread::msleep(500);
    QProcess& second = Start(false);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    Stop(first);
    QProcess& third = Start(false);
    EXPECT_FALSE(third.waitForFinished(3000))
        << "exit code " << third.exitCode() << ", status " << int(third.exitStatus());
    EXPECT_EQ(third.state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(paths.QueuesFile));
}

// Its memory holds clear passwords while it sends: a crash must not leave them in a core file,
// whatever core size the user allows.
TEST_F(TavrelsE2eTest, ACrashWritesNoCoreFile) {
    if (!Testing::CoresAreFilesInTheWorkingFolder())
        GTEST_SKIP() << "cores are not written as files here";
    QProcess control;
    Testing::AllowCores(control, home.filePath("control"));
    control.start("sleep", {"60"});
    ASSERT_TRUE(control.waitForStarted());
    ASSERT_FALSE(Testing::CrashAndListCores(control, home.filePath("control")).isEmpty())
        << "a program without the guard leaves a core here";

    QProcess tavrels;
    tavrels.setProcessEnvironment(Environment());
    tavrels.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Testing::AllowCores(tavrels, home.filePath("crash"));
    tavrels.start(Tavrels, {});
    ASSERT_TRUE(tavrels.waitForStarted());
    ASSERT_TRUE(Testing::WaitForNoCores(tavrels.processId()));
    EXPECT_EQ(Testing::CrashAndListCores(tavrels, home.filePath("crash")), QStringList());
    EXPECT_EQ(tavrels.exitStatus(), QProcess::CrashExit);
}

TEST_F(TavrelsE2eTest, LinksNeitherQtGuiNorWidgets) {
    QProcess ldd;
    ldd.start("ldd", {Tavrels});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    EXPECT_TRUE(libraries.contains("libQt6Core"));
    EXPECT_FALSE(libraries.contains("libQt6Gui")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Widgets"));
}

} // namespace
