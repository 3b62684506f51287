// The real scheduler program, headless, against a real data folder and SMTP server. It runs
// with Debian's libfaketime at ten times the speed, so its minute timer ticks every six
// seconds. The library is preloaded into the program itself, so the test ends it by its own id.
// It runs a copy under a name of its own, so that nothing that ends programs by name ends it.
#include "mailcore/data/DataPaths.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/sending/SendJournalFolder.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateData.h"
#include "mailcore/services/TemplateWriter.h"
#include "scheduler/ScheduleScanner.h"
#include "scheduler/SendRunner.h"

#include "SchedulerFixture.h"

#include "platform/dataprotect/DataProtect.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"
#include "platform/process/FolderInstanceLock.h"
#include "platform/process/InstanceLock.h"
#include "tests/support/CrashCores.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/PollWait.h"
#include "tests/support/TableShard.h"
#include "tests/support/UnusableLocks.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/SocksProxy.h"
#include "tests/support/peers/StallingTlsServer.h"
#include "tests/support/peers/TestCa.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <functional>
#include <sys/inotify.h>

#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QDateTime& moment, std::ostream* os) {
    *os << moment.toString(Qt::ISODate).toStdString();
}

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

// The processor time a process has used so far, user and system.
qint64 CpuMs(qint64 pid) {
    const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

QStringList CrLfLines(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Counts the times a file was opened for reading and closed again: every send run reads the
// queue once, and the start once.
class QueueReads {
public:
    explicit QueueReads(const QString& path) : watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = watch_ >= 0 && inotify_add_watch(watch_, QFile::encodeName(path).constData(),
                                                     IN_CLOSE_NOWRITE) >= 0;
    }
    ~QueueReads() {
        if (watch_ >= 0)
            close(watch_);
    }
    QueueReads(const QueueReads&) = delete;
    QueueReads& operator=(const QueueReads&) = delete;

    bool Watching() const { return watching_; }
    int Count() {
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = read(watch_, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                ++count_;
            }
        }
        return count_;
    }

private:
    int watch_;
    bool watching_ = false;
    int count_ = 0;
};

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

    // The user's folders under root, the fixture's home unless given.
    QProcessEnvironment Environment(const QString& root = {}) const {
        const QDir folders(root.isEmpty() ? home.path() : root);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", folders.filePath("data-home"));
        env.insert("XDG_CONFIG_HOME", folders.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", folders.filePath("runtime"));
        env.insert("SSL_CERT_FILE", Peers::TestCa::trusted().caFile());
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    // rate: how much faster than the clock the program's time runs.
    QProcess& Start(bool fast = true, const QString& rate = QStringLiteral("x10"),
                    const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = Environment();
        env.insert(extra);
        if (fast)
            FakeTime(env, "+0 " + rate);
        return Launch(env);
    }

    // The program under root's folders, its clock started at the moment in Berlin and running
    // sixty times as fast: a minute takes a second.
    QProcess& StartAt(const QString& root, const QDateTime& start) {
        QProcessEnvironment env = Environment(root);
        const qint64 offset = QDateTime::currentDateTimeUtc().secsTo(start);
        FakeTime(env, QStringLiteral("%1%2 x60").arg(offset < 0 ? "" : "+").arg(offset));
        env.insert("TZ", "Europe/Berlin");
        return Launch(env);
    }

    static void FakeTime(QProcessEnvironment& env, const QString& faketime) {
        env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
        env.insert("FAKETIME", faketime);
        // a sanitizer build refuses a library loaded before its runtime
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }

    QProcess& Launch(const QProcessEnvironment& env) {
        auto* process = new QProcess;
        running << process;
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

// What can stand in a stored file's place: a pipe, a link to an endless device, a file larger
// than its kind allows (sparse, so it costs no disk).
enum class Obstacle { Pipe, Device, Oversized };

void PutInPlace(const QString& path, Obstacle obstacle, Platform::StoredFile::Kind kind) {
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).path());
    if (obstacle == Obstacle::Pipe) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    } else if (obstacle == Obstacle::Device) {
        ASSERT_TRUE(QFile::link("/dev/zero", path));
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(Platform::StoredFile::Limit(kind) + 1));
    }
}

// A pipe, a link to /dev/zero and an oversized file in place of queued templates' heads,
// contents and journals and of schedule files: each is named in the log and passed over, the
// template queued after them is sent, and the program still ends on SIGTERM. In place of the
// queue it is named and nothing waits on it; in place of the log the run stops, says so on
// standard error and the program exits.
TEST_F(TavrelsE2eTest, StoredFilesThatAreNoRegularFilesOrTooLargeAreRefusedAndPassedOver) {
    using Kind = Platform::StoredFile::Kind;
    Peers::SmtpServer server({.mode = Peers::SmtpMode::StartTls, .authRequired = true});
    ASSERT_TRUE(server.isRunning());
    const QString account = Account(server.port(), "desk@example.org");
    Lines(paths.psSMTPFile, {account});
    Option("SMTP Account", "Default", account);
    const auto save = [&](const QString& name) {
        WriteBytes(paths.psTemplatesPath + "/head_" + name + ".dll",
                   ("[Head]\r\nSMTP Account=desk@example.org\r\nSender=desk@example.org\r\nTo=" +
                    name.toLower() +
                    "@example.org\r\nDate & Time=Actual\r\nType=Plain\r\n"
                    "Priority=Normal\r\nOne By One=False\r\nSubject=" +
                    name.toUtf8().toBase64() + "\r\n")
                       .toUtf8());
        WriteBytes(paths.psTemplatesPath + "/content_" + name + ".dll", "Hello");
    };
    const struct {
        const char* file; // head, content, journal or schedule
        Kind kind;
    } files[] = {
        {"head", Kind::Record},
        {"content", Kind::Content},
        {"journal", Kind::Journal},
        {"schedule", Kind::Record},
    };
    const struct {
        const char* name;
        Obstacle obstacle;
    } obstacles[] = {
        {"Pipe", Obstacle::Pipe}, {"Device", Obstacle::Device}, {"Oversized", Obstacle::Oversized}};
    QStringList queued;
    QStringList kept;
    QStringList refusals;
    for (const auto& file : files) {
        for (const auto& obstacle : obstacles) {
            const QString name = QString::fromLatin1(file.file) + obstacle.name;
            save(name);
            const QByteArray which(file.file);
            const QString path =
                which == "journal"
                    ? Tavrels::SendRunner::Journal(paths, name).Path()
                    : paths.psTemplatesPath + u'/' +
                          (which == "schedule" ? QStringLiteral("sche") : QString(which)) + u'_' +
                          name + ".dll";
            PutInPlace(path, obstacle.obstacle, file.kind);
            if (which != "schedule")
                queued << name;
            // A template that cannot be read is not known to be empty: it stays queued.
            if (which == "head" || which == "content")
                kept << name;
            refusals << "Error: " + Platform::StoredFile::Refusal(path, file.kind);
        }
    }
    save("Good");
    Lines(paths.psTemplatesFile, queued + QStringList{"Good"});
    Lines(paths.QueuesFile, queued + QStringList{"Good"});
    // The lines that begin with the refusal (a template's adds what becomes of it).
    const auto count = [&](const QStringList& log, const QString& refusal) {
        return std::count_if(log.cbegin(), log.cend(),
                             [&](const QString& line) { return line.startsWith(refusal); });
    };

    QProcess& tavrels = Start(true, "x60");
    ASSERT_TRUE(Testing::PollUntil(
        [&] {
            const QStringList log = Log();
            return server.messages().size() == 1 &&
                   CrLfLines(ReadBytes(paths.QueuesFile)) == kept &&
                   std::all_of(refusals.cbegin(), refusals.cend(),
                               [&](const QString& line) { return count(log, line) > 0; });
        },
        60000, 100))
        << Log().join(u'\n').toStdString();
    EXPECT_EQ(server.messages().first().rcptTos, QStringList{"good@example.org"});
    for (const QString& line : refusals)
        EXPECT_EQ(count(Log(), line), 1) << line.toStdString();
    ::kill(pid_t(tavrels.processId()), SIGTERM);
    ASSERT_TRUE(tavrels.waitForFinished(30000));
    EXPECT_EQ(tavrels.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tavrels.exitCode(), 0);

    for (const auto& obstacle : obstacles) {
        SCOPED_TRACE(obstacle.name);
        // In place of the queue: named, and the program takes SIGTERM.
        QFile::remove(Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate()));
        PutInPlace(paths.QueuesFile, obstacle.obstacle, Kind::Record);
        const QString queueRefusal =
            "Error: " + Platform::StoredFile::Refusal(paths.QueuesFile, Kind::Record);
        QProcess& second = Start(true, "x60");
        EXPECT_TRUE(Testing::PollUntil([&] { return Log().contains(queueRefusal); }, 60000, 100))
            << Log().join(u'\n').toStdString();
        ::kill(pid_t(second.processId()), SIGTERM);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 0);
    }

    // In place of the log: the run stops before sending and the program exits, naming it.
    Lines(paths.QueuesFile, {"Good"});
    const QString log = Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate());
    for (const auto& obstacle : obstacles) {
        if (obstacle.obstacle == Obstacle::Oversized)
            continue; // a log is appended to, never read whole: its size is no matter
        SCOPED_TRACE(obstacle.name);
        PutInPlace(log, obstacle.obstacle, Kind::Log);
        QProcess third;
        QProcessEnvironment env = Environment();
        FakeTime(env, "+0 x60");
        third.setProcessEnvironment(env);
        Peers::EndWithTest(third);
        third.start(Tavrels, {});
        ASSERT_TRUE(third.waitForFinished(60000));
        EXPECT_EQ(third.exitCode(), Tavrels::SendRunner::WriteFailedExit);
        EXPECT_TRUE(third.readAllStandardError().contains(
            Platform::StoredFile::Refusal(log, Kind::Log).toUtf8()));
        EXPECT_EQ(CrLfLines(ReadBytes(paths.QueuesFile)), QStringList{"Good"});
    }
    EXPECT_EQ(server.messages().size(), 1);
}

// Each file the scheduler reads for a send, in turn a pipe, a link to /dev/zero, a 2 GB sparse
// file and a folder, with a template due: the program names the file, takes far less memory
// than reading it would, still sends the template where the file is not needed for it (says in
// the log why not where it is), and ends on SIGTERM. A program stuck at the pipe would do
// neither; the test never opens the pipe itself.
TEST_F(TavrelsE2eTest, EachFileASendReadsIsRefusedByNameAndTheProgramGoesOn) {
    using Kind = Platform::StoredFile::Kind;
    Peers::SmtpServer server({.mode = Peers::SmtpMode::StartTls, .authRequired = true});
    ASSERT_TRUE(server.isRunning());
    // The account's password is sealed: a send reads the key, and cannot log on without it.
    const QString config = home.filePath("config/Zelo/Korb");
    const std::optional<QString> sealed = Mailcore::PasswordField::Protect("secret");
    ASSERT_TRUE(sealed.has_value());
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_TRUE(QFile::copy(Platform::DataProtect::KeyFile(), config + "/dataprotect.key"));
    QStringList account = Account(server.port(), "desk@example.org").split(u'\t');
    account[5] = *sealed;
    Lines(paths.psSMTPFile, {account.join(u'\t')});
    Option("SMTP Account", "Default", account.join(u'\t'));
    Lines(paths.psMacrosFile, {"{Full Name}\t \tRecipient Information\tD"});
    WriteBytes(config + "/settings.ini", "[Settings]\r\nCompanyURL=https://example.org\r\n");
    WriteBytes(paths.psTemplatesPath + "/head_Good.dll",
               "[Head]\r\nSMTP Account=desk@example.org\r\nSender=desk@example.org\r\n"
               "To=Ann <good@example.org>\r\nDate & Time=Actual\r\nType=Plain\r\n"
               "Priority=Normal\r\nOne By One=True\r\nSubject=" +
                   QByteArray("Good").toBase64() + "\r\n");
    WriteBytes(paths.psTemplatesPath + "/content_Good.dll", "Hello {Full Name}");
    Lines(paths.psTemplatesFile, {"Good"});

    const struct {
        QString file;
        Kind kind;
        bool needed;        // without it the template cannot be sent: an error is logged instead
        const char* logged; // the start of the log line that names the file, if one does
    } files[] = {
        // Options unknown are not the defaults: the proxy they may switch on is not passed by.
        {paths.psOptionsFile, Kind::Record, true, "Error: "},
        {paths.psSMTPFile, Kind::Record, false, "Notice: "},
        {paths.psMacrosFile, Kind::Record, false, "Error: "},
        {config + "/settings.ini", Kind::Record, false, nullptr},
        {config + "/dataprotect.key", Kind::Key, true, "Error: "},
    };
    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    const QString log = Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate());
    int index = 0;
    for (const auto& file : files) {
        for (const auto& obstacle : Testing::Obstacles) {
            if (!shard.Takes(index++))
                continue;
            SCOPED_TRACE(file.file.toStdString() + " as a " + obstacle.name);
            const QString saved = file.file + ".saved";
            ASSERT_TRUE(QFile::rename(file.file, saved));
            Testing::PutObstacle(file.file, obstacle.obstacle);
            QFile::remove(log);
            Lines(paths.QueuesFile, {"Good"});
            const int sent = int(server.messages().size());
            const int logons = server.logons();
            const QString errors = home.filePath(QStringLiteral("stderr-%1").arg(index));

            QProcessEnvironment env = Environment();
            FakeTime(env, "+0 x60");
            auto* tavrels = new QProcess;
            running << tavrels;
            tavrels->setProcessEnvironment(env);
            tavrels->setStandardErrorFile(errors);
            Peers::EndWithTest(*tavrels);
            tavrels->start(Tavrels, {});
            ASSERT_TRUE(tavrels->waitForStarted());
            const QByteArray refusal = Platform::StoredFile::Refusal(file.file, file.kind).toUtf8();
            const auto named = [&] {
                return ReadBytes(errors).contains(refusal);
            };
            const auto ended = [&] {
                return file.needed ? !Log().filter("Error: ").isEmpty()
                                   : server.messages().size() > sent;
            };
            EXPECT_TRUE(
                Testing::PollUntil([&] { return named() && ended(); }, Testing::BusyMachineMs, 50))
                << "standard error:\n"
                << ReadBytes(errors).toStdString() << "\nlog:\n"
                << Log().join(u'\n').toStdString();
            const qint64 peak = Testing::PeakMb(tavrels->processId());
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, 200);
            ::kill(pid_t(tavrels->processId()), SIGTERM);
            ASSERT_TRUE(tavrels->waitForFinished(Testing::BusyMachineMs));
            EXPECT_EQ(tavrels->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(tavrels->exitCode(), 0);
            if (file.logged)
                EXPECT_EQ(
                    Log().filter(QLatin1String(file.logged) + QString::fromUtf8(refusal)).size(), 1)
                    << Log().join(u'\n').toStdString();
            const QList<Peers::ReceivedMail> mails = server.messages();
            ASSERT_EQ(mails.size(), sent + (file.needed ? 0 : 1));
            // No account is tried with a password that could not be opened.
            if (file.kind == Kind::Key)
                EXPECT_EQ(server.logons(), logons);
            if (!file.needed)
                EXPECT_EQ(mails.last().rcptTos, QStringList{"good@example.org"});
            Testing::ClearObstacle(file.file);
            ASSERT_TRUE(QFile::rename(saved, file.file));
        }
    }
}

namespace Due {

QDateTime Utc(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

// One start of the program. Its probe is a template due at that local minute and each minute
// after it, so that a scan that comes late still finds it; after the last start, from the
// second minute after any that start can have judged, when that is later.
struct Run {
    QDateTime start;
    QTime probe;
    bool afterLast = false;
};

struct Row {
    QString name;
    QList<std::pair<QString, QString>> schedules; // template, schedule line
    QStringList queued;                           // the queue before the first start
    QList<Run> runs;
    QMap<QString, QList<QDateTime>> sends; // per template, the earliest moment of each send
};

QString Address(const Row& row, const QString& name) {
    return (row.name + u'-' + name + QStringLiteral("@example.org")).toLower();
}

QString ProbeName(int run) {
    return QStringLiteral("Probe%1").arg(run + 1);
}

// The moment a mail's "Date" header gives, when the program sent it.
QDateTime SentAt(const Peers::ReceivedMail& mail) {
    for (const QByteArray& line : mail.data.split('\n')) {
        if (line.trimmed().isEmpty())
            break;
        if (line.startsWith("Date: "))
            return QDateTime::fromString(QString::fromLatin1(line.mid(6).trimmed()),
                                         Qt::RFC2822Date)
                .toUTC();
    }
    return {};
}

} // namespace Due

// Due rules as the program applies them, each row in a data folder of its own, with the
// program's clock started at the row's moments in Berlin: a repeat past midnight, the clock set
// back across a restart, a name queued twice, the night the clocks go forward and the autumn
// hour. A probe template due after a start's cases tells that it has judged them.
TEST_F(TavrelsE2eTest, DueCasesFallDueOnceAndNeverEarly) {
    using Due::Utc;
    using Mailcore::ScheduleEntry;
    const ScheduleEntry::Repeat afterSix{"6", "1"};
    // 2024-12-31 is a Tuesday, the 31st and the last day of its month; 23:54 in Berlin is
    // 22:54 UTC. Berlin goes forward on 2024-03-31 at 01:00 UTC and back on 2024-10-27 then.
    const QDate mon(2024, 12, 30), tue(2024, 12, 31), june(2024, 6, 3), spring(2024, 3, 31),
        autumn(2024, 10, 27);
    const QList<Due::Row> rows{
        {"midnight",
         {{"Weekly", ScheduleEntry::Weekly(2, {23, 54}, afterSix)},
          {"Day31", ScheduleEntry::MonthlyByDay(31, {23, 54}, afterSix)},
          {"LastDay", ScheduleEntry::MonthlyByDay(0, {23, 54}, afterSix)}},
         {},
         {{Utc(mon, {22, 57, 30}), {0, 3}}, {Utc(tue, {22, 52, 30}), {0, 3}}},
         {{"Weekly", {Utc(tue, {22, 54}), Utc(tue, {23, 0})}},
          {"Day31", {Utc(tue, {22, 54}), Utc(tue, {23, 0})}},
          {"LastDay", {Utc(tue, {22, 54}), Utc(tue, {23, 0})}}}},
        {"setback",
         {{"At1005", ScheduleEntry::Daily({10, 5})}},
         {},
         {{Utc(june, {8, 3, 30}), {10, 7}}, {Utc(june, {8, 2, 30}), {10, 6}, true}},
         {{"At1005", {Utc(june, {8, 5})}}}},
        {"doubled",
         {},
         {"Twice", "Twice", "Probe1"},
         {{Utc(june, {10, 0, 30}), {}}},
         {{"Twice", {Utc(june, {10, 0})}}}},
        {"spring",
         {{"At0230", ScheduleEntry::Daily({2, 30})}},
         {},
         {{Utc(spring, {0, 57, 30}), {3, 2}}},
         {{"At0230", {Utc(spring, {1, 0})}}}},
        {"autumn",
         {{"At0230", ScheduleEntry::Daily({2, 30})}},
         {},
         // The second start judges its 02:30 in winter time after a catch-up over
         // the last minutes of summer time.
         {{Utc(autumn, {0, 27, 30}), {2, 33}}, {Utc(autumn, {1, 27, 30}), {3, 1}, true}},
         {{"At0230", {Utc(autumn, {0, 30})}}}},
    };

    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    const QString account = Account(server.port(), "desk@example.org", "N");
    const QTimeZone berlin("Europe/Berlin");
    struct State {
        QString root;
        Mailcore::DataPaths paths;
        int run = -1;
        QProcess* process = nullptr;
        QElapsedTimer launched;
        QDateTime judgedUpTo; // the latest moment the killed start's clock can have reached
    };
    QList<State> states;
    const auto mailsTo = [&](const QString& address) {
        QList<QDateTime> sent;
        for (const Peers::ReceivedMail& mail : server.messages())
            if (mail.rcptTos.contains(address))
                sent << Due::SentAt(mail);
        std::sort(sent.begin(), sent.end());
        return sent;
    };
    const auto startNext = [&](const Due::Row& row, State& state) {
        ++state.run;
        const Due::Run& run = row.runs[state.run];
        const QString probe = Due::ProbeName(state.run);
        QFile::remove(state.paths.psTemplatesPath + "/sche_" + Due::ProbeName(state.run - 1) +
                      ".dll");
        if (!row.queued.contains(probe)) {
            QTime at = run.probe;
            if (run.afterLast)
                at = std::max(at, state.judgedUpTo.toTimeZone(berlin).time().addSecs(120));
            Lines(state.paths.psTemplatesPath + "/sche_" + probe + ".dll",
                  {ScheduleEntry::Daily({at.hour(), at.minute()}, {{"1", "120"}})});
        }
        state.launched.start();
        state.process = &StartAt(state.root, run.start);
    };
    for (const Due::Row& row : rows) {
        State state;
        state.root = home.filePath(row.name);
        state.paths = Mailcore::DataPaths::FromRoot(state.root + "/data-home");
        for (const QString& folder : QStringList{state.paths.DataPath, state.paths.psTemplatesPath,
                                                 state.paths.psLogsPath, state.root + "/runtime"})
            ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(state.root + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const auto& [section, key, value] :
             {std::tuple{"Proxy Server", "Use", QStringLiteral("False")},
              std::tuple{"Other", "OBO Interval", QStringLiteral("0")},
              std::tuple{"SMTP Account", "Default", account}})
            Platform::IniFile::Write(state.paths.psOptionsFile, QLatin1String(section),
                                     QLatin1String(key), value);
        Lines(state.paths.psSMTPFile, {account});
        QStringList names = row.queued;
        for (const auto& [name, line] : row.schedules) {
            names << name;
            Lines(state.paths.psTemplatesPath + "/sche_" + name + ".dll", {line});
        }
        for (int run = 0; run < row.runs.size(); ++run)
            names << Due::ProbeName(run);
        names.removeDuplicates();
        for (const QString& name : names) {
            Mailcore::TemplateData data;
            data.Account = "desk@example.org";
            data.ActualSender = data.ActualReply = data.ActualDate = data.PlainText = true;
            data.To = Due::Address(row, name);
            data.Subject = name;
            data.Encoding = "utf-8";
            data.Content = "Hello";
            ASSERT_TRUE(
                Mailcore::TemplateWriter(state.paths.psTemplatesPath).Write(name, data).Written);
        }
        if (!row.queued.isEmpty())
            Lines(state.paths.QueuesFile, row.queued);
        // An earlier version's state of the minute before the first start: a first scan that
        // comes late still judges the start's own minutes.
        const QDateTime before = row.runs.first().start.addSecs(-60);
        WriteBytes(
            Tavrels::ScheduleScanner::StateFile(state.paths),
            QDateTime(before.date(), QTime(before.time().hour(), before.time().minute()), Qt::UTC)
                .toString(Qt::ISODate)
                .toLatin1());
        states << state;
    }
    for (int i = 0; i < rows.size(); ++i)
        startNext(rows[i], states[i]);

    // Each start ends once its probe is sent; the next then starts.
    const auto allDone = [&] {
        bool done = true;
        for (int i = 0; i < rows.size(); ++i) {
            State& state = states[i];
            if (!state.process)
                continue;
            if (mailsTo(Due::Address(rows[i], Due::ProbeName(state.run))).isEmpty()) {
                done = false;
                continue;
            }
            Stop(*state.process);
            // Its clock ran at most sixty times the time since its launch.
            state.judgedUpTo =
                rows[i].runs[state.run].start.addMSecs(60 * state.launched.elapsed());
            state.process = nullptr;
            if (state.run + 1 < rows[i].runs.size()) {
                startNext(rows[i], states[i]);
                done = false;
            }
        }
        return done;
    };
    ASSERT_TRUE(Testing::PollUntil(allDone, 600000, 200));

    for (const Due::Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        for (auto it = row.sends.cbegin(); it != row.sends.cend(); ++it) {
            const QList<QDateTime> sent = mailsTo(Due::Address(row, it.key()));
            EXPECT_EQ(sent.size(), it.value().size()) << it.key().toStdString();
            for (int i = 0; i < std::min(sent.size(), it.value().size()); ++i)
                EXPECT_GE(sent[i], it.value()[i]) << it.key().toStdString() << " sent early";
        }
    }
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

// A TLS server that stops inside a record or says nothing: the scheduler's account test waits
// on the socket, without spinning, until its time-out (30 minutes, passed at 200 times the
// speed) and the run logs that no account works; the rest of the record 2 s late is in time and
// the mail goes out.
TEST_F(TavrelsE2eTest, ATlsServerThatStallsIsWaitedForWithoutSpinning) {
    using Mode = Peers::StallingTlsServer::Mode;
    constexpr auto NoAccount = "Error: None of the SMTP accounts can be reached or logged on to";
    const struct {
        const char* what;
        Mode mode;
        const char* logged;
    } cases[] = {
        {"half a record, then silence", Mode::HalfRecord, NoAccount},
        {"the rest of the record 2 s late", Mode::LateRest, "The message was sent successfully."},
        {"silence after the handshake", Mode::NoGreeting, NoAccount},
    };
    Mailcore::TemplateData data;
    data.Account = "desk@example.org";
    data.ActualSender = true;
    data.ActualReply = true;
    data.To = "a@example.org";
    data.Subject = "Stalled";
    data.ActualDate = true;
    data.PlainText = true;
    data.Encoding = "utf-8";
    data.Content = "Hello";
    int turn = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own: a run cut off after its send leaves that name done.
        const QString name = QStringLiteral("Stalled%1").arg(++turn);
        ASSERT_TRUE(Mailcore::TemplateWriter(paths.psTemplatesPath).Write(name, data).Written);
        Peers::StallingTlsServer server(c.mode);
        ASSERT_NE(server.port(), 0);
        Lines(paths.psSMTPFile, {Account(server.port(), "desk@example.org", "S")});
        Lines(paths.QueuesFile, {name});
        QFile::remove(Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate()));

        QProcess& tavrels = Start(true, QStringLiteral("x200"));
        ASSERT_TRUE(server.waitStalled(60000))
            << "running: " << (tavrels.state() == QProcess::Running) << "\n"
            << Log().join(u'\n').toStdString()
            << "\nqueue: " << ReadBytes(paths.QueuesFile).toStdString();
        const qint64 cpuBefore = CpuMs(tavrels.processId());
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(Testing::PollUntil(
            [&] { return !Log().filter(QLatin1String(c.logged)).isEmpty(); }, 120000, 50))
            << Log().join(u'\n').toStdString();
        const qint64 cpu = CpuMs(tavrels.processId()) - cpuBefore;
        const qint64 elapsed = clock.elapsed();
        // Waiting on the socket costs next to nothing; a loop that spins costs the whole time.
        EXPECT_LT(cpu * 4, elapsed) << cpu << " ms CPU in " << elapsed << " ms";
        Stop(tavrels);
    }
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
    // name; the queued template then waits for the next start. The send takes minutes beside
    // other work: it is waited for as long as the server keeps taking recipients.
    for (int start = 0; start < 3 && !Log().contains("End: *"); ++start) {
        QProcess& tavrels = Start();
        Testing::PollWhileProgressing(
            [&] { return Log().contains("End: *") || tavrels.waitForFinished(0); },
            [&] { return server.recipients(); }, Testing::BusyMachineMs);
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
// has work, not while the scheduler idles all day, also when the main window keeps the journal
// of a stopped run. The dynamic loader's own trace tells: the program's /proc/PID/maps is closed
// to an ordinary user once it has made itself non-dumpable.
TEST_F(TavrelsE2eTest, MapsTheSendLibrariesOnlyOnceARunHasWork) {
    const QStringList sendLibraries{"libtavrelssend", "libssl", "libcrypto", "libsodium", "libzip"};
    const Mailcore::SendJournal stopped =
        Mailcore::SendJournalFolder(paths.DataPath, Mailcore::SendJournalFolder::Program::Window)
            .For(QStringLiteral("a stopped run of the window"));
    ASSERT_TRUE(stopped.Begin() && stopped.Ending("a@example.org") &&
                stopped.Result("a@example.org", true) && stopped.Sync());
    QProcessEnvironment trace;
    trace.insert("LD_DEBUG", "files");
    trace.insert("LD_DEBUG_OUTPUT", home.filePath("loader"));
    Lines(paths.QueuesFile, {});
    QueueReads reads(paths.QueuesFile);
    ASSERT_TRUE(reads.Watching());
    QProcess& tavrels = Start(true, QStringLiteral("x10"), trace);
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
    // Past two scans and an empty send run (65.5 s, at ten times the speed): the start and
    // that run have read the queue.
    ASSERT_TRUE(Testing::PollUntil([&] { return reads.Count() >= 2; }, Testing::BusyMachineMs, 50));
    ASSERT_EQ(tavrels.state(), QProcess::Running);
    EXPECT_EQ(mapped(), QStringList());

    // A queued name whose template is gone: the run logs it and takes it off the queue.
    Lines(paths.QueuesFile, {"Gone"});
    ASSERT_TRUE(Testing::PollUntil([&] { return ReadBytes(paths.QueuesFile).isEmpty(); },
                                   Testing::BusyMachineMs, 200))
        << Log().join(u'\n').toStdString();
    EXPECT_EQ(mapped(), sendLibraries);
}

// A scheduler installed without its send library keeps running, says why in the log, once, and
// keeps the names queued for a start that has it.
TEST_F(TavrelsE2eTest, WithoutTheSendLibraryARunLogsWhyAndKeepsTheNames) {
    ASSERT_TRUE(QFile::remove(home.filePath("bin/libtavrelssend.so")));
    Lines(paths.QueuesFile, {"Weekly"});
    QueueReads reads(paths.QueuesFile);
    ASSERT_TRUE(reads.Watching());
    QProcess& tavrels = Start();
    const auto errors = [&] {
        return Log().filter(QRegularExpression("^Error: "));
    };
    ASSERT_TRUE(
        Testing::PollUntil([&] { return !errors().isEmpty(); }, Testing::BusyMachineMs, 200));
    // Two more send runs, each of which reads the queue.
    const int before = reads.Count();
    ASSERT_TRUE(Testing::PollUntil([&] { return reads.Count() >= before + 2; },
                                   Testing::BusyMachineMs, 50));
    ASSERT_EQ(errors().size(), 1) << Log().join(u'\n').toStdString();
    EXPECT_TRUE(errors().first().contains("libtavrelssend.so")) << errors().first().toStdString();
    EXPECT_EQ(tavrels.state(), QProcess::Running);
    EXPECT_EQ(ReadBytes(paths.QueuesFile), "Weekly\r\n");
}

TEST_F(TavrelsE2eTest, OneCopyPerDataFolderAndARestartAfterAKillTakesOver) {
    // The lock as the scheduler names it in the lock folder beside its data folder; it holds it
    // as long as it runs.
    const QString lock =
        home.filePath("data-home/Zelo/locks/") +
        QFileInfo(Platform::InstanceLock::PathFor("tavrels", paths.DataFolder)).fileName();
    const auto holds = [&](const QProcess& process) {
        return Testing::PollUntil(
            [&] { return Platform::InstanceLock::Holder(lock).Pid() == process.processId(); },
            15000);
    };
    QProcess& first = Start(false);
    ASSERT_TRUE(holds(first));
    QProcess& second = Start(false);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    Stop(first);
    QProcess& third = Start(false);
    EXPECT_TRUE(holds(third));
    EXPECT_EQ(third.state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(paths.QueuesFile));
}

// The data folder is one thing however it is reached: a scheduler started through another
// spelling of its path finds the first one and ends at once, so no recipient gets two mails.
TEST_F(TavrelsE2eTest, OneSchedulerPerDataFolderHoweverItsPathIsSpelt) {
    ASSERT_TRUE(QFile::link(home.filePath("data-home"), home.filePath("linked-data")));
    ASSERT_TRUE(QFile::link(home.path(), home.filePath("linked-home")));
    // Through HOME, with no XDG_DATA_HOME: the data folder under its .local/share.
    const QString shared = home.filePath(".local/share");
    ASSERT_TRUE(QDir().mkpath(shared + "/Zelo/Korb"));
    const auto byHome = [&](const QString& homePath) {
        QProcessEnvironment env = Environment();
        env.remove("XDG_DATA_HOME");
        env.insert("HOME", homePath);
        return env;
    };
    const auto byData = [&](const QString& dataHome) {
        QProcessEnvironment env = Environment();
        env.insert("XDG_DATA_HOME", dataHome);
        return env;
    };
    const bool root = ::geteuid() == 0;
    const QString mounted = home.filePath("mounted");
    bool bindMount = false;
    if (root && QDir().mkpath(mounted))
        bindMount =
            QProcess::execute("mount", {"--bind", home.filePath("data-home"), mounted}) == 0;
    struct Case {
        QString name;
        QProcessEnvironment first;
        QProcessEnvironment second;
    };
    QList<Case> cases{
        {"a linked XDG_DATA_HOME", byData(home.filePath("data-home")),
         byData(home.filePath("linked-data"))},
        {"dots and a trailing slash", byData(home.filePath("data-home")),
         byData(home.filePath("bin/../data-home/"))},
        {"a linked HOME", byHome(home.path()), byHome(home.filePath("linked-home"))},
    };
    if (bindMount)
        cases << Case{"a bind mount", byData(home.filePath("data-home")), byData(mounted)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QProcess& first = Launch(c.first);
        // Both lock folders, that of XDG_DATA_HOME and that under HOME, lie in the home.
        const auto holds = [&] {
            for (const QString& lock : Testing::LocksUnder(home.path()))
                if (Platform::InstanceLock::Holder(lock).Pid() == first.processId())
                    return true;
            return false;
        };
        ASSERT_TRUE(Testing::PollUntil(holds, 15000));
        QProcess& second = Launch(c.second);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        Stop(first);
    }
    if (bindMount)
        QProcess::execute("umount", {mounted});
}

// A data folder of another user is not served under this user's lock: the scheduler says so and
// ends with an error.
TEST_F(TavrelsE2eTest, AnotherUsersDataFolderIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the data folder to another user";
    ASSERT_EQ(::chown(QFile::encodeName(paths.DataFolder).constData(), 12345, 12345), 0);
    QProcess tavrels;
    tavrels.setProcessEnvironment(Environment());
    tavrels.start(Tavrels, {});
    ASSERT_TRUE(tavrels.waitForFinished(15000));
    EXPECT_EQ(tavrels.exitCode(), 77);
    const QString said = QString::fromUtf8(tavrels.readAllStandardError());
    EXPECT_TRUE(said.contains(paths.DataFolder) && said.contains("belongs to user 12345"))
        << said.toStdString();
}

// A lock that cannot be taken is no other copy: the scheduler says why, on standard error and in
// its log, and ends with an error instead of leaving scheduled mail silently unsent. It never
// takes a lock in a folder another user may write to, nor in the shared temporary folder.
TEST_F(TavrelsE2eTest, ALockThatCannotBeTakenIsSaidAndEndsWithAnError) {
    const bool root = ::geteuid() == 0;
    // The lock beside the data folder and the lock in it, each in turn made unusable.
    const QString beside = home.filePath("data-home/Zelo/locks");
    const QString inside =
        paths.DataFolder + u'/' + QLatin1String(Platform::FolderInstanceLock::FolderName);
    const struct {
        QString folder;
        QString lock;
    } places[] = {
        {beside,
         beside + u'/' +
             QFileInfo(Platform::InstanceLock::PathFor("tavrels", paths.DataFolder)).fileName()},
        {inside, Platform::FolderInstanceLock::PathFor(paths.DataFolder, "tavrels")},
    };
    const QString temporary = home.filePath("tmp");
    for (const auto& place : places) {
        const QString& folder = place.folder;
        const QString& lock = place.lock;
        // What another user planted in the temporary folder under a lock's name there does not
        // matter.
        const auto cases = Testing::UnusableLocks(folder, lock, temporary,
                                                  {QFileInfo(lock).fileName(), "tavrels.lock"});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(lock.toStdString());
            if (root && !c.meaningfulAsRoot)
                continue; // root opens a file of any mode; the ordinary user's run has this case
            for (const auto& each : places)
                QDir(each.folder).removeRecursively();
            QDir(temporary).removeRecursively();
            c.make();
            const QStringList before = Testing::LocksUnder(temporary);
            QProcessEnvironment env = Environment();
            env.insert("TMPDIR", temporary);
            if (!c.refused)
                env.remove("XDG_RUNTIME_DIR");
            QFile::remove(Mailcore::SendLog::PathFor(paths.psLogsPath, QDate::currentDate()));
            QProcess tavrels;
            tavrels.setProcessEnvironment(env);
            tavrels.start(Tavrels, {});
            ASSERT_TRUE(tavrels.waitForStarted());
            if (c.refused) {
                ASSERT_TRUE(tavrels.waitForFinished(30000));
                EXPECT_EQ(tavrels.exitStatus(), QProcess::NormalExit);
                EXPECT_NE(tavrels.exitCode(), 0);
                const QString said = QString::fromUtf8(tavrels.readAllStandardError());
                EXPECT_TRUE(said.contains("cannot take the lock") && said.contains(folder))
                    << said.toStdString();
                EXPECT_TRUE(Log().join(u'\n').contains("Error: cannot take the lock " + folder))
                    << Log().join(u'\n').toStdString();
            } else {
                EXPECT_TRUE(Testing::PollUntil(
                    [&] {
                        return Platform::InstanceLock::Holder(lock).Pid() == tavrels.processId();
                    },
                    15000));
                EXPECT_EQ(Testing::LocksUnder(temporary), before);
                Stop(tavrels);
            }
        }
    }
}

// A data folder put in the place of the one a scheduler serves, as a backup restored while it
// runs, lets no second scheduler in, through a second data home that links to the folder: the
// running one locks the new folder in turn and the second ends at once; or, when the second came
// first (the running one held still meanwhile), the running one gives the folder up and ends.
TEST_F(TavrelsE2eTest, AFolderRestoredUnderARunningSchedulerLetsNoSecondOneIn) {
    const QString second = home.filePath("second-home");
    ASSERT_TRUE(QDir().mkpath(second + "/Zelo"));
    ASSERT_TRUE(QFile::link(paths.DataFolder, second + "/Zelo/Korb"));
    QProcessEnvironment secondHome = Environment();
    secondHome.insert("XDG_DATA_HOME", second);
    const auto holds = [](const QString& lock, const QProcess& process) {
        return Testing::PollUntil(
            [&] { return Platform::InstanceLock::Holder(lock).Pid() == process.processId(); },
            15000);
    };
    const auto restore = [&] {
        const QString restored = paths.DataFolder + ".restored";
        QDir(paths.DataFolder + ".old").removeRecursively();
        ASSERT_EQ(QProcess::execute("cp", {"-a", paths.DataFolder, restored}), 0);
        ASSERT_TRUE(QFile::rename(paths.DataFolder, paths.DataFolder + ".old"));
        ASSERT_TRUE(QFile::rename(restored, paths.DataFolder));
    };
    for (const bool runningFirst : {true, false}) {
        SCOPED_TRACE(runningFirst ? "the running one looks first" : "a second one comes first");
        QProcess& first = Start(false);
        ASSERT_TRUE(
            holds(Platform::FolderInstanceLock::PathFor(paths.DataFolder, "tavrels"), first));
        if (!runningFirst)
            ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
        restore();
        const QString now = Platform::FolderInstanceLock::PathFor(paths.DataFolder, "tavrels");
        if (runningFirst) {
            ASSERT_TRUE(holds(now, first));
            QProcess& late = Launch(secondHome);
            ASSERT_TRUE(late.waitForFinished(15000));
            EXPECT_EQ(late.exitCode(), 0);
            EXPECT_EQ(first.state(), QProcess::Running);
            Stop(first);
        } else {
            QProcess& late = Launch(secondHome);
            ASSERT_TRUE(holds(now, late));
            ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);
            ASSERT_TRUE(first.waitForFinished(60000));
            EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(first.exitCode(), 0);
            EXPECT_EQ(late.state(), QProcess::Running);
            Stop(late);
        }
    }
}

// The lock cannot be taken from under its holder: the lock folder removed or replaced, or the
// lock file replaced (a sync from an export, a clean-up of hidden files), lets no second
// scheduler in through a second data home; the running one makes its lock file again, so the
// main program still finds it.
TEST_F(TavrelsE2eTest, ALockFolderRemovedUnderARunningSchedulerLetsNoSecondOneIn) {
    const QString second = home.filePath("second-home");
    ASSERT_TRUE(QDir().mkpath(second + "/Zelo"));
    ASSERT_TRUE(QFile::link(paths.DataFolder, second + "/Zelo/Korb"));
    QProcessEnvironment secondHome = Environment();
    secondHome.insert("XDG_DATA_HOME", second);
    const QString locks =
        paths.DataFolder + u'/' + QLatin1String(Platform::FolderInstanceLock::FolderName);
    const auto holds = [&](const QProcess& process) {
        return Testing::PollUntil(
            [&] {
                return Platform::FolderInstanceLock::Holder(paths.DataFolder, "tavrels").Pid() ==
                       process.processId();
            },
            15000);
    };
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"folder removed",
         [&] {
             ASSERT_TRUE(QDir(locks).removeRecursively());
         }},
        {"folder replaced",
         [&] {
             ASSERT_TRUE(QDir(locks).removeRecursively());
             ASSERT_TRUE(QDir().mkdir(locks));
         }},
        {"file replaced",
         [&] {
             const QString file =
                 Platform::FolderInstanceLock::PathFor(paths.DataFolder, "tavrels");
             ASSERT_TRUE(QFile::remove(file));
             QFile made(file);
             ASSERT_TRUE(made.open(QIODevice::WriteOnly));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess& first = Start(false);
        ASSERT_TRUE(holds(first));
        c.spoil();
        QProcess& late = Launch(secondHome);
        ASSERT_TRUE(late.waitForFinished(15000));
        EXPECT_EQ(late.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_TRUE(holds(first));
        Stop(first);
    }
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
