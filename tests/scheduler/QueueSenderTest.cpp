#include "scheduler/QueueSender.h"
#include "mailcore/schedule/SendQueue.h"
#include "mailcore/sending/SendJournal.h"
#include "mailcore/sending/SendLog.h"
#include "scheduler/LazySendRunner.h"
#include "scheduler/SendRunner.h"

#include "SchedulerFixture.h"

#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/UserSettings.h"
#include "mailcore/services/TemplateStore.h"
#include "mailcore/transfer/TemplatesImport.h"
#include "mailcore/transfer/TreeCopier.h"
#include "platform/files/WriteFaults.h"
#include "platform/ini/IniFile.h"
#include "platform/text/TextLimit.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/MailboxSpellings.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/SocksProxy.h"

#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SchedulerTest::FixedClock;

QString Header(const QJsonObject& message, const char* name) {
    return message["headers"].toObject()[QLatin1String(name)].toString();
}

quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QString Account(quint16 port, const QString& address) {
    return QStringList{
        "127.0.0.1", QString::number(port), "N",     "Y", "user", "secret", "Desk", address,
        "Receipts",  "rr@example.org",      "/SAEND"}
        .join(u'\t');
}

// Log lines with the times of "Begin: ", "End: " and an actual "Date & Time: " masked.
QStringList Masked(QStringList lines) {
    static const QRegularExpression stamp(QStringLiteral("^(Begin|End|Date & Time): .*$"));
    for (QString& line : lines)
        line.replace(stamp, QStringLiteral("\\1: *"));
    return lines;
}

// This thread opens files as the given user for the object's life (its file-system user id,
// which leaves root's other threads and its signals alone).
class FileUser {
public:
    explicit FileUser(uid_t user) : before_(uid_t(::setfsuid(user))) {
        switched_ = uid_t(::setfsuid(user)) == user;
    }
    ~FileUser() { ::setfsuid(before_); }
    FileUser(const FileUser&) = delete;
    FileUser& operator=(const FileUser&) = delete;
    bool Switched() const { return switched_; }

private:
    uid_t before_;
    bool switched_ = false;
};

class QueueSenderTest : public SchedulerTest::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_TRUE(server.isRunning());
        working = Account(server.port(), "desk@example.org");
        down = Account(ClosedPort(), "down@example.org");
        WriteLines(paths.psSMTPFile, {down, working});
        Option("SMTP Account", "Default", working);
        Option("Proxy Server", "Use", "False");
    }

    void Option(const char* section, const char* key, const QString& value) {
        Platform::IniFile::Write(paths.psOptionsFile, QLatin1String(section), QLatin1String(key),
                                 value);
    }

    // A plain-text template without receipt to the given recipients.
    void Template(const QString& name, QMap<QString, QString> keys) {
        const QMap<QString, QString> base{
            {"SMTP Account", "desk@example.org"},
            {"Sender", "Desk <desk@example.org>"},
            {"Date & Time", "Actual"},
            {"Type", "Plain"},
            {"Encoding", "utf-8"},
            {"Priority", "Normal"},
            {"Receipt", "False"},
            {"One By One", "False"},
            {"Subject", QString::fromLatin1(QByteArray("Hello").toBase64())}};
        for (auto it = base.cbegin(); it != base.cend(); ++it)
            if (!keys.contains(it.key()))
                keys.insert(it.key(), it.value());
        WriteHead(name, keys);
        SchedulerTest::WriteBytes(paths.psTemplatesPath + "/content_" + name + ".dll",
                                  "Body of " + name.toUtf8());
    }

    // Why the run stopped because a file could not be written; empty when nothing failed.
    QString Run() {
        Tavrels::LiveCandidateTests live;
        Tavrels::QueueSender sender(
            paths, clock, live, [this] { pumped(); }, [this](int ms) { slept << ms; });
        sender.SendQueuedTasks();
        EXPECT_FALSE(sender.SendBusy());
        return sender.WriteFailure();
    }

    QStringList Log() const {
        return Masked(Lines(Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date())));
    }
    QStringList Queue() const {
        return Mailcore::SendQueue(paths.QueuesFile).Names().value_or(QStringList());
    }

    Peers::SmtpServer server{{.authRequired = true}};
    FixedClock clock;
    QString working, down;
    std::function<void()> pumped = [] {
    };
    QList<int> slept;
};

TEST_F(QueueSenderTest, InvalidTemplatesAreLoggedAndADoubledOneIsSentOnceThroughTheDefault) {
    Template("Good", {{"SMTP Account", "down@example.org"},
                      {"To", "a@example.org, Bee <b@example.org>,"},
                      {"Priority", "Urgent"}});
    Template("NoRecipients", {});
    // The refused address is named, its joiner shown as a code point.
    Template("Joined", {{"To", QStringLiteral("a@example.org, x@ab\u200D.org")}});
    // A head with a line above the readers' limit is refused whole and named: nothing of it is
    // sent, and it stays queued, as it is not known to hold nothing.
    Template("Huge",
             {{"To", "h@example.org"}, {"Pad", QString(Platform::TextLimit::MaxLineBytes, u'x')}});
    // A name that stands twice in the queue is sent once.
    WriteLines(paths.QueuesFile, {"Missing", "NoRecipients", "Joined", "Good", "Huge", "Good"});
    Run();

    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].rcptTos, (QStringList{"a@example.org", "b@example.org"}));
    EXPECT_EQ(mails[0].authUser, "user");
    const QJsonObject parsed = Peers::MimeReader::readBytes(mails[0].data);
    EXPECT_EQ(Header(parsed, "from"), "Desk <desk@example.org>");
    EXPECT_EQ(Header(parsed, "subject"), "Hello");
    EXPECT_EQ(Header(parsed, "x-priority").left(1), "4");
    EXPECT_TRUE(Header(parsed, "disposition-notification-to").isEmpty());
    EXPECT_EQ(Queue(), QStringList{"Huge"});

    const QString dashes(75, u'-');
    EXPECT_EQ(
        Log(),
        (QStringList{
            dashes,
            "Begin: *",
            "Error: SU \"Missing\" TEMP_GONE",
            "End: *",
            dashes,
            "Begin: *",
            "Error: SU \"NoRecipients\" INVALID_MSG",
            "End: *",
            dashes,
            "Begin: *",
            "Error: SU \"Joined\" INVALID_MSG",
            "Error: 'x@ab[U+200D].org' is not a valid address.",
            "End: *",
            dashes,
            "Begin: *",
            "Account: desk@example.org",
            "Sender: Desk <desk@example.org>",
            "ReplyTo: ",
            "To: a@example.org, Bee <b@example.org>,",
            "CC: ",
            "BCC: ",
            "Date & Time: *",
            "Message Type: Plain Text",
            "Encoding: utf-8",
            "Priority: Urgent",
            "Request Read Receipt: No",
            "One By One: No",
            "Sending Method: Automatic",
            "Attachments: ",
            "Subject: Hello",
            "Content: ",
            "Body of Good",
            "SENT_SUCC",
            "End: *",
            dashes,
            "Begin: *",
            "Error: " + Platform::TextLimit::Refusal(paths.psTemplatesPath + "/head_Huge.dll") +
                " TEMP_UNREAD_S",
            "End: *"}));
}

TEST_F(QueueSenderTest, OneByOneSendsEachRecipientAloneAndEmptiesOnlyWhatWasPacked) {
    Peers::SmtpServer refusing({.authRequired = true, .refuse = {"b@example.org"}});
    ASSERT_TRUE(refusing.isRunning());
    working = Account(refusing.port(), "desk@example.org");
    WriteLines(paths.psSMTPFile, {working});
    Option("SMTP Account", "Default", working);
    Option("Other", "OBO Interval", "2");
    // Switches written by hand in other letter cases.
    Option("Other", "Del Folder", "TRUE");
    const QString folder = root.filePath("attached");
    SchedulerTest::WriteBytes(folder + "/one.txt", "1");
    SchedulerTest::WriteBytes(folder + "/sub/two.txt", "2");
    Template("Obo", {{"To", "a@example.org"},
                     {"CC", "b@example.org"},
                     {"BCC", "c@example.org"},
                     {"One By One", "true"},
                     {"Receipt", ""},
                     {"Date & Time", "20240105 14:30:00"},
                     {"Attachments", folder}});
    WriteLines(paths.QueuesFile, {"Obo"});
    int pumps = 0;
    pumped = [&] {
        // A file that arrives after packing was not sent and must stay.
        if (++pumps == 1)
            SchedulerTest::WriteBytes(folder + "/late.txt", "late");
    };
    Run();

    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(slept, (QList<int>{2000, 2000, 2000}));
    const QList<Peers::ReceivedMail> mails = refusing.messages();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].rcptTos, QStringList{"a@example.org"});
    EXPECT_EQ(mails[1].rcptTos, QStringList{"c@example.org"});
    const QJsonObject parsed = Peers::MimeReader::readBytes(mails[1].data);
    EXPECT_TRUE(Header(parsed, "to").contains("<c@example.org>"));
    EXPECT_TRUE(Header(parsed, "cc").isEmpty());
    EXPECT_TRUE(Header(parsed, "date").startsWith("Fri, 05 Jan 2024 14:30:00"))
        << Header(parsed, "date").toStdString();
    EXPECT_TRUE(Header(parsed, "disposition-notification-to").contains("rr@example.org"));

    const QStringList log = Log();
    EXPECT_TRUE(log.contains("Date & Time: *"));
    EXPECT_TRUE(log.contains("Request Read Receipt: Yes"));
    EXPECT_TRUE(log.contains("Receipt Receiver: Receipts <rr@example.org>"));
    EXPECT_TRUE(log.contains("Attachments: " + folder));
    const qsizetype summary = log.indexOf("SENT_SUCCA 2 SENT_SUCCB:");
    ASSERT_GE(summary, 0);
    // The log is the scheduler's only report: it names the recipient the server refused.
    EXPECT_EQ(log.filter("Error: ").size(), 1);
    EXPECT_TRUE(
        log.filter("Error: ").value(0).startsWith("Error: The server refused b@example.org: 550"))
        << log.filter("Error: ").value(0).toStdString();
    EXPECT_EQ(log.mid(summary + 1, 4), (QStringList{"a@example.org, c@example.org", "FAIL_ADDR",
                                                    "b@example.org", "End: *"}));

    EXPECT_TRUE(QFileInfo::exists(paths.psZipsPath + "/scheduler/attached.zip"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"late.txt"});
    EXPECT_TRUE(Queue().isEmpty());
}

// The account the template names was deleted: the log says so by name, and the default goes,
// named on the Account line, also when the address stands in other accounts' receipt field.
TEST_F(QueueSenderTest, ADeletedAccountIsNamedInTheLogAndTheDefaultSends) {
    for (const QString named : {"gone@example.org", "rr@example.org"}) {
        SCOPED_TRACE(named.toStdString());
        Template("Orphan", {{"SMTP Account", named}, {"To", "a@example.org"}});
        WriteLines(paths.QueuesFile, {"Orphan"});
        const qsizetype before = Log().size();
        const qsizetype sent = server.messages().size();
        Run();
        const QStringList log = Log().mid(before);
        ASSERT_GE(log.size(), 4);
        EXPECT_EQ(log[2], "Notice: '" + named + "' SMTP_GONE_S");
        // The log and the envelope name the account that sent.
        EXPECT_EQ(log[3], "Account: desk@example.org");
        ASSERT_EQ(server.messages().size(), sent + 1);
        EXPECT_EQ(server.messages().last().mailFrom, "desk@example.org");
        EXPECT_TRUE(Queue().isEmpty());
    }
}

// Two spellings of one mailbox go out as one, bulk and one by one, to the first spelling's
// wire form; the account stored in one spelling sends a template that names it in the other.
TEST_F(QueueSenderTest, EachSpellingOfOneMailboxIsMailedOnce) {
    Peers::SmtpServer spelled{{.authRequired = true}};
    ASSERT_TRUE(spelled.isRunning());
    for (const Testing::MailboxSpelling& pair : Testing::MailboxSpellings()) {
        SCOPED_TRACE(pair.what);
        WriteLines(paths.psSMTPFile, {working, Account(spelled.port(), pair.first)});
        for (const QString oneByOne : {"False", "True"}) {
            Template("Spelt", {{"SMTP Account", pair.second},
                               {"To", pair.first},
                               {"CC", "Ann <" + pair.second + ">"},
                               {"BCC", pair.second},
                               {"One By One", oneByOne}});
            WriteLines(paths.QueuesFile, {"Spelt"});
            const qsizetype before = spelled.messages().size();
            const qsizetype logged = Log().size();
            Run();
            const QList<Peers::ReceivedMail> mails = spelled.messages().mid(before);
            ASSERT_EQ(mails.size(), 1) << oneByOne.toStdString();
            EXPECT_EQ(mails[0].rcptTos, QStringList{pair.wire});
            EXPECT_TRUE(Log().mid(logged).filter("Notice: ").isEmpty());
        }
    }
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(QueueSenderTest, NoWorkingAccountStopsTheRunWithNamesStillQueued) {
    WriteLines(paths.psSMTPFile, {down});
    Option("SMTP Account", "Default", down);
    Template("One", {{"SMTP Account", "down@example.org"}, {"To", "a@example.org"}});
    Template("Two", {{"SMTP Account", "down@example.org"}, {"To", "a@example.org"}});
    WriteLines(paths.QueuesFile, {"One", "Two"});
    Run();
    EXPECT_EQ(Log(), (QStringList{QString(75, u'-'), "Begin: *", "Error: NEED_SMTP_AS"}));
    EXPECT_EQ(Queue(), (QStringList{"One", "Two"}));
    EXPECT_TRUE(server.messages().isEmpty());
}

// A run that ends early, for want of an account or of a proxy, with a log that cannot take its
// word: the run says what could not be written, so the program stops and says it instead.
TEST_F(QueueSenderTest, ARunEndedEarlyWithALogThatCannotBeWrittenSaysSo) {
    for (const bool proxy : {false, true}) {
        SCOPED_TRACE(proxy ? "no proxy works" : "no account works");
        WriteLines(paths.psSMTPFile, {down});
        Option("SMTP Account", "Default", down);
        Option("Proxy Server", "Use", proxy ? "True" : "False");
        Option(
            "Proxy Server", "Default",
            QStringList{"Socks5", "127.0.0.1", QString::number(ClosedPort()), "N", "", "", "/PSEND"}
                .join(u'\t'));
        Template("One", {{"SMTP Account", "down@example.org"}, {"To", "a@example.org"}});
        WriteLines(paths.QueuesFile, {"One"});
        const QString log = Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date());
        QFile::remove(log);
        ASSERT_TRUE(QDir().mkpath(log)); // a folder where the log should be
        const QString failure = Run();
        EXPECT_TRUE(failure.startsWith("the send log (")) << failure.toStdString();
        EXPECT_EQ(Queue(), QStringList{"One"});
        ASSERT_TRUE(QDir(log).removeRecursively());
    }
}

// Options that cannot be read are unknown, not the defaults: with the user's proxy switched on
// and none listening, nothing reaches the server; the file is named in the log and by the sender
// on standard error once while it stays so, and the queue is kept for a run that can read it.
// Another user's file is read by this thread as the ordinary user 65534, in a data folder that
// user's own.
TEST_F(QueueSenderTest, OptionsThatCannotBeReadSendNothingAndKeepTheQueue) {
    Option("Proxy Server", "Use", "True");
    Option("Proxy Server", "Default",
           QStringList{"Socks5", "127.0.0.1", QString::number(ClosedPort()), "N", "", "", "/PSEND"}
               .join(u'\t'));
    Template("One", {{"To", "a@example.org"}});
    const QString options = paths.psOptionsFile;
    const QString kept = root.filePath("options.kept");
    ASSERT_TRUE(QFile::rename(options, kept));
    const bool asRoot = ::geteuid() == 0;
    const struct {
        const char* Name;
        std::function<bool()> Make;
        bool ForRoot; // root reads any file: the case means something to root only so
        bool AsUser;  // root makes it, the ordinary user reads it
    } cases[] = {
        {"a pipe", [&] { return ::mkfifo(options.toLocal8Bit().constData(), 0600) == 0; }, true,
         false},
        {"no read right",
         [&] { return QFile::copy(kept, options) && QFile::setPermissions(options, {}); }, false,
         false},
        {"another user's file",
         [&] {
             return QProcess::execute("chown", {"-R", "65534:65534", root.path()}) == 0 &&
                    QFile::copy(kept, options) &&
                    QFile::setPermissions(options, QFile::ReadOwner | QFile::WriteOwner) &&
                    ::chown(options.toLocal8Bit().constData(), 12345, 12345) == 0;
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (asRoot ? !c.ForRoot : c.AsUser)
            continue;
        QFile::remove(Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date()));
        ASSERT_TRUE(c.Make());
        WriteLines(paths.QueuesFile, {"One"});
        {
            const FileUser reader(c.AsUser ? 65534 : ::geteuid());
            ASSERT_TRUE(reader.Switched());
            Tavrels::LiveCandidateTests live;
            Tavrels::QueueSender sender(
                paths, clock, live, [] {}, [](int) {});
            ::testing::internal::CaptureStderr();
            sender.SendQueuedTasks();
            sender.SendQueuedTasks();
            const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
            EXPECT_EQ(said.count("tavrels: '" + options + "'"), 1) << said.toStdString();
        }
        EXPECT_TRUE(server.messages().isEmpty());
        const QStringList errors = Log().filter("SEND_OPTIONS_UNREAD_S");
        ASSERT_EQ(errors.size(), 1) << Log().join('\n').toStdString();
        EXPECT_TRUE(errors[0].startsWith("Error: ") && errors[0].contains(options))
            << errors[0].toStdString();
        EXPECT_EQ(Queue(), QStringList{"One"});
        QFile::remove(options);
    }
    ASSERT_TRUE(QFile::rename(kept, options));
}

TEST_F(QueueSenderTest, FolderThatCannotBePackedFailsItsTemplateOnly) {
    QDir(paths.psZipsPath).removeRecursively();
    SchedulerTest::WriteBytes(paths.psZipsPath, "a file where the zips folder should be");
    const QString folder = root.filePath("attached");
    SchedulerTest::WriteBytes(folder + "/one.txt", "1");
    Template("Zip", {{"To", "a@example.org"}, {"Attachments", folder}});
    Template("Next", {{"To", "a@example.org"}});
    WriteLines(paths.QueuesFile, {"Zip", "Next"});
    Run();

    const QStringList log = Log();
    const qsizetype error = log.indexOf("Error: '" + folder + "' ZIP_FAILED");
    ASSERT_GE(error, 0);
    EXPECT_EQ(log.value(error + 1), "End: *");
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(Queue().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + "/one.txt"));
}

// The switch counts in any letter case, as a hand-edited options file may have it.
TEST_F(QueueSenderTest, ProxySwitchedOnWithoutAWorkingProxyLogsOnceAndKeepsTheQueue) {
    Option("Proxy Server", "Default",
           QStringList{"Socks5", "127.0.0.1", QString::number(ClosedPort()), "N", "", "", "/PSEND"}
               .join(u'\t'));
    Template("One", {{"To", "a@example.org"}});
    for (const char* use : {"True", "true", "TRUE"}) {
        SCOPED_TRACE(use);
        QFile::remove(Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date()));
        Option("Proxy Server", "Use", use);
        WriteLines(paths.QueuesFile, {"One"});
        Run();
        EXPECT_EQ(Log(), QStringList{"Error: NEED_PROXY_S"});
        EXPECT_EQ(Queue(), QStringList{"One"});
    }
}

TEST_F(QueueSenderTest, SendsThroughAWorkingProxyAndNothingWithAWrongProxyPassword) {
    Peers::SocksProxy proxy("puser", "ppass");
    ASSERT_TRUE(proxy.isRunning());
    // The proxy test reaches the local server, never a host outside.
    QDir().mkpath(QFileInfo(Mailcore::UserSettings::FilePath()).path());
    Platform::IniFile::Write(Mailcore::UserSettings::FilePath(), "Settings", "ProxyTestHost",
                             "127.0.0.1");
    Platform::IniFile::Write(Mailcore::UserSettings::FilePath(), "Settings", "ProxyTestPort",
                             QString::number(server.port()));
    Option("Proxy Server", "Use", "True");
    Template("One", {{"To", "a@example.org"}});
    for (const char* password : {"wrong", "ppass"}) {
        Option("Proxy Server", "Default",
               QStringList{"Socks5", "127.0.0.1", QString::number(proxy.port()), "Y", "puser",
                           QString::fromLatin1(password), "/PSEND"}
                   .join(u'\t'));
        WriteLines(paths.QueuesFile, {"One"});
        Run();
    }
    EXPECT_EQ(server.messages().size(), 1) << Log().join(u'\n').toStdString();
    EXPECT_EQ(Log().first(), "Error: NEED_PROXY_S");
    EXPECT_TRUE(Log().contains("SENT_SUCC"));
    EXPECT_TRUE(Queue().isEmpty());
    QFile::remove(Mailcore::UserSettings::FilePath());
}

// A step of the run that fails is passed over, but a log that cannot be written stops the run
// before its first message, the name kept queued; started with "/D", either ends the program
// with a report instead. CI runs as root, so the failures come from a file where a folder
// belongs and from a folder that vanishes while the run sends.
TEST_F(QueueSenderTest, FailedStepIsPassedOverOrUnderSlashDEndsTheProgram) {
    Option("Other", "Del Folder", "True");
    const QString parent = root.filePath("gone");
    const QString folder = parent + "/attached";
    Template("One", {{"To", "a@example.org"}, {"One By One", "True"}, {"Attachments", folder}});
    const struct {
        const char* step;
        bool blockLog;
        const char* report;
        int sent;
    } cases[] = {
        {"log write", true, "Failed: append to .*/logs/[0-9]+\\.log", 0},
        {"emptying a folder that vanished", false, "Failed: create .*/gone/attached", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        QDir(paths.psLogsPath).removeRecursively();
        QFile::remove(paths.psLogsPath);
        if (c.blockLog)
            SchedulerTest::WriteBytes(paths.psLogsPath, "not a folder");
        else
            QDir().mkpath(paths.psLogsPath);
        pumped = [&, vanish = !c.blockLog] {
            if (vanish)
                QDir(parent).removeRecursively();
        };
        const auto queue = [&] {
            SchedulerTest::WriteBytes(folder + "/one.txt", "1");
            WriteLines(paths.QueuesFile, {"One"});
        };

        queue();
        const qsizetype before = server.messages().size();
        const QString failure = Run();
        EXPECT_EQ(server.messages().size(), before + c.sent);
        EXPECT_EQ(Queue().isEmpty(), c.sent > 0);
        EXPECT_EQ(failure.startsWith("the send log (" + paths.psLogsPath), c.blockLog)
            << failure.toStdString();

        queue();
        EXPECT_EXIT(
            {
                Mailcore::ErrorPolicy::Init({QStringLiteral("/D")});
                Run();
            },
            testing::ExitedWithCode(1), c.report);
    }
}

TEST_F(QueueSenderTest, EmptyQueueWritesNothing) {
    Run();
    EXPECT_FALSE(
        QFileInfo::exists(Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date())));
}

} // namespace

namespace {

// The scheduler's message is dated and signed as the window's: a stored date with its zone,
// X-CompanyURL from the user's settings.
TEST_F(QueueSenderTest, AStoredDateCarriesItsZoneAndTheCompanyUrlComesFromTheSettings) {
    const QString settings = Mailcore::UserSettings::FilePath();
    QDir().mkpath(QFileInfo(settings).path());
    Platform::IniFile::Write(settings, "Settings", "CompanyURL", "https://mail.example.net/");
    Template("Dated", {{"To", "a@example.org"}, {"Date & Time", "20240105 14:30:00"}});
    WriteLines(paths.QueuesFile, {"Dated"});
    Run();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject parsed = Peers::MimeReader::readBytes(mails[0].data);
    EXPECT_TRUE(QRegularExpression("^Fri, 0?5 Jan 2024 14:30:00 [+-]\\d{4}$")
                    .match(Header(parsed, "date"))
                    .hasMatch())
        << Header(parsed, "date").toStdString();
    EXPECT_EQ(Header(parsed, "x-companyurl"), "https://mail.example.net/");
    QFile::remove(settings);
}

// A file attached when the template was saved and deleted since: nothing goes out, the log
// names the file, and the template leaves the queue so it is not tried for ever.
TEST_F(QueueSenderTest, AnAttachmentThatIsGoneFailsItsTemplateNamingIt) {
    const QString gone = root.filePath("gone.pdf");
    Template("Gone", {{"To", "a@example.org"}, {"Attachments", gone}});
    Template("Next", {{"To", "b@example.org"}});
    WriteLines(paths.QueuesFile, {"Gone", "Next"});
    Run();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].rcptTos, QStringList{"b@example.org"});
    EXPECT_TRUE(Log().contains("Error: '" + gone + "' ATTACH_MISSING"))
        << Log().join('\n').toStdString();
    EXPECT_TRUE(Queue().isEmpty());
}

// Nobody is there to ask: a picture that cannot be read or a file that is no picture or sound
// fails its template by name, and a picture that does not show goes out with a line in the log.
TEST_F(QueueSenderTest, InlineFilesThatAreNoPicturesOrLocalLinksFailTheirTemplateUnseenAreLogged) {
    const QString key = root.filePath("home/.ssh/id_rsa");
    const QString pixel = root.filePath("home/pixel.gif");
    SchedulerTest::WriteBytes(key, "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    SchedulerTest::WriteBytes(pixel, "GIF89a");
    Template("Key", {{"To", "a@example.org"}, {"Type", "Rich"}});
    Template("Pixel", {{"To", "b@example.org"}, {"Type", "Rich"}});
    SchedulerTest::WriteBytes(paths.psTemplatesPath + "/content_Key.dll",
                              ("<p>Hi</p><img src=\"" + key + "\" hidden>").toUtf8());
    SchedulerTest::WriteBytes(paths.psTemplatesPath + "/content_Pixel.dll",
                              ("<p>Hi</p><img src=\"" + pixel + "\" width=0>").toUtf8());
    Template("Gone", {{"To", "c@example.org"}, {"Type", "Rich"}});
    SchedulerTest::WriteBytes(
        paths.psTemplatesPath + "/content_Gone.dll",
        ("<img src=\"file://localhost" + root.filePath("gone%20pic.png") + "?v=2\">").toUtf8());
    Template("Link", {{"To", "d@example.org"}, {"Type", "Rich"}});
    const QString notes = root.filePath("home/notes.pdf");
    SchedulerTest::WriteBytes(notes, "%PDF-1.7");
    SchedulerTest::WriteBytes(paths.psTemplatesPath + "/content_Link.dll",
                              ("<p>See <a href=\"file://" + notes + "\">notes</a></p>").toUtf8());
    WriteLines(paths.QueuesFile, {"Key", "Pixel", "Gone", "Link"});
    Run();

    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].rcptTos, QStringList{"b@example.org"});
    const QStringList log = Log();
    EXPECT_TRUE(log.contains("Error: The message refers to local files that are neither pictures "
                             "nor sounds; they cannot be sent inline: " +
                             key))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("Notice: sent inline, not shown in the message: " + pixel));
    EXPECT_TRUE(log.contains("Error: 'file://localhost" + root.filePath("gone%20pic.png") +
                             "?v=2 (" + root.filePath("gone pic.png") + ")' PICTURE_MISSING"))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("Error: The message refers to local files that cannot be sent with "
                             "it; remove them or give their web addresses: file://" +
                             notes + " (" + notes + ")"))
        << log.join('\n').toStdString();
    EXPECT_TRUE(Queue().isEmpty());
}

// Asked to end during a one-by-one run: the message in hand is finished, the run's "Stopped"
// block is written, and the template stays queued; the next run takes up after it.
TEST_F(QueueSenderTest, AStopEndsTheRunAfterTheMessageInHandAndTheNextRunTakesUp) {
    Template("Letter",
             {{"To", "a@example.org, b@example.org, c@example.org"}, {"One By One", "True"}});
    Template("Later", {{"To", "d@example.org"}});
    WriteLines(paths.QueuesFile, {"Letter", "Later"});
    bool stop = false;
    Tavrels::LiveCandidateTests live;
    Tavrels::QueueSender stopping(
        paths, clock, live, [&] { stop = stop || server.messages().size() == 1; }, [](int) {},
        [&] { return stop; });
    stopping.SendQueuedTasks();
    ASSERT_EQ(server.messages().size(), 2);
    QStringList log = Log();
    EXPECT_EQ(log.mid(log.size() - 4, 3),
              (QStringList{"Stopped: 2 of 3 message(s) sent.",
                           "Sent to: a@example.org, b@example.org", "Not reached: c@example.org"}));
    EXPECT_EQ(Queue(), (QStringList{"Letter", "Later"}));

    Run();
    QStringList to;
    for (const Peers::ReceivedMail& mail : server.messages())
        to << mail.rcptTos;
    EXPECT_EQ(to,
              (QStringList{"a@example.org", "b@example.org", "c@example.org", "d@example.org"}));
    EXPECT_TRUE(Log().contains("Resumed: 2 of 3 recipient(s) were served before the run was cut "
                               "off; taking up after b@example.org."));
    EXPECT_TRUE(Log().contains("SENT_SUCCA 3 SENT_SUCCB:"));
    EXPECT_TRUE(Queue().isEmpty());
}

// A run killed after the journal recorded a message's end but before the server's answer: the
// restart cannot know whether the server took it, so it does not send it twice and says so.
TEST_F(QueueSenderTest, ARecipientCutOffAtTheFinalDotIsNotSentAgainAndIsNamed) {
    Template("Letter",
             {{"To", "a@example.org, b@example.org, c@example.org"}, {"One By One", "True"}});
    WriteLines(paths.QueuesFile, {"Letter"});
    const Mailcore::SendJournal journal =
        Tavrels::SendRunner::Journal(paths, QStringLiteral("Letter"));
    journal.Ending(QStringLiteral("a@example.org"));
    journal.Result(QStringLiteral("a@example.org"), true);
    journal.Ending(QStringLiteral("b@example.org"));

    Run();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].rcptTos, QStringList{"c@example.org"});
    EXPECT_TRUE(Log().contains("Unanswered: the run was cut off after the end of the message to "
                               "b@example.org went to the server and before its answer; it is "
                               "not sent again and may not have been delivered."));
    EXPECT_TRUE(Log().contains("Resumed: 2 of 3 recipient(s) were served before the run was cut "
                               "off; taking up after b@example.org."));
    EXPECT_TRUE(Queue().isEmpty());
}

// A start whose queue cannot be read clears no journal, as any of them may be a queued run's;
// once the queue is back, the run takes up where it stood and mails nobody twice.
TEST_F(QueueSenderTest, AQueueThatCannotBeReadAtTheStartKeepsEveryJournal) {
    Template("Letter",
             {{"To", "a@example.org, b@example.org, c@example.org"}, {"One By One", "True"}});
    const Mailcore::SendJournal journal =
        Tavrels::SendRunner::Journal(paths, QStringLiteral("Letter"));
    journal.Ending(QStringLiteral("a@example.org"));
    journal.Result(QStringLiteral("a@example.org"), true);
    Testing::PutObstacle(paths.QueuesFile, Testing::Obstacle::Folder);
    EXPECT_TRUE(Tavrels::LazySendRunner({paths, clock, [] {}, [](int) {},
                                         [] {
                                             return false;
                                         }})
                    .ClearFinishedRuns());
    EXPECT_TRUE(QFileInfo::exists(journal.Path()));

    Testing::ClearObstacle(paths.QueuesFile);
    WriteLines(paths.QueuesFile, {"Letter"});
    Run();
    ASSERT_EQ(server.messages().size(), 2);
    EXPECT_EQ(server.messages()[0].rcptTos, QStringList{"b@example.org"});
    EXPECT_EQ(server.messages()[1].rcptTos, QStringList{"c@example.org"});
}

// Every write fails from the n-th on, for each n in turn (a disk that fills, a folder that
// cannot be written): the run sends nothing more once a journal record, a log line or the
// queue cannot be written, says what failed and keeps the name queued; started again, which
// first clears the journals of finished runs, it serves every recipient exactly once.
TEST_F(QueueSenderTest, AFailedWriteStopsTheRunAndTheRestartServesEachRecipientOnce) {
    const QStringList to{"a@example.org", "b@example.org", "c@example.org"};
    const auto restart = [&] {
        return Tavrels::LazySendRunner({paths, clock, [] {}, [](int) {},
                                        [] {
                                            return false;
                                        }})
            .ClearFinishedRuns();
    };
    for (const bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne ? "one by one" : "bulk");
        Template("Letter", {{"To", to.join(", ")}, {"One By One", oneByOne ? "True" : "False"}});
        for (int n = 0;; ++n) {
            SCOPED_TRACE(n);
            WriteLines(paths.QueuesFile, {"Letter"});
            const qsizetype first = server.messages().size();
            Platform::WriteFaults::FailAfter(n);
            const QString failure = Run();
            Platform::WriteFaults::Clear();
            if (failure.isEmpty()) {
                EXPECT_TRUE(Queue().isEmpty());
                break; // no write was left to fail
            }
            ASSERT_LT(n, 200);
            EXPECT_TRUE(failure.startsWith("the send journal (") ||
                        failure.startsWith("the send log (") ||
                        failure.startsWith("the send queue ") ||
                        failure.contains("(the finished run of \"Letter\" could not be removed)"))
                << failure.toStdString();

            ASSERT_TRUE(restart());
            EXPECT_EQ(Run(), QString());
            EXPECT_TRUE(Queue().isEmpty());
            QMap<QString, int> served;
            for (const Peers::ReceivedMail& mail : server.messages().mid(first))
                for (const QString& address : mail.rcptTos)
                    ++served[address];
            for (const QString& address : to)
                EXPECT_EQ(served.value(address), 1) << address.toStdString();
        }
    }
}

// The disk fills as the result of a run is written: the block's short "End: " line, which would
// still fit, is not written after the lost result, so the log never reads as a complete run.
TEST_F(QueueSenderTest, AResultLostToAFullDiskIsNotFollowedByAnEndLine) {
    Template("Letter",
             {{"To", "a@example.org, b@example.org, c@example.org"}, {"One By One", "True"}});
    const QString log = Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date());
    WriteLines(paths.QueuesFile, {"Letter"});
    ASSERT_EQ(Run(), QString());
    const QByteArray whole = SchedulerTest::ReadBytes(log);
    const qsizetype result = whole.indexOf("SENT_SUCCA");
    ASSERT_GT(result, 0);
    ASSERT_TRUE(QFile::remove(log));

    WriteLines(paths.QueuesFile, {"Letter"});
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    full.rlim_cur = rlim_t(result + 30); // room for "End: " and its time, not for the result
    ::setrlimit(RLIMIT_FSIZE, &full);
    const QString failure = Run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(failure.startsWith("the send log (")) << failure.toStdString();
    EXPECT_EQ(server.messages().size(), 6);
    const QStringList lines = Log();
    EXPECT_TRUE(lines.filter("SENT_SUCCA").isEmpty());
    EXPECT_FALSE(lines.contains("End: *")) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains("Content: ")) << lines.join(u'\n').toStdString();
}

} // namespace

// A body that is gone is not an empty one: a template whose content file is missing, or a link
// to nothing, sends nothing, is named in the log once while the program runs and stays queued;
// a body saved empty sends, and the run goes on to the next template either way.
TEST_F(QueueSenderTest, ATemplateWhoseBodyIsGoneSendsNothingAndStaysQueued) {
    const struct {
        const char* Name;
        std::function<void(const QString& content)> Body;
        bool Sends;
    } cases[] = {
        {"Missing", [](const QString& content) { QFile::remove(content); }, false},
        {"Dangling",
         [this](const QString& content) {
             QFile::remove(content);
             QFile::link(root.filePath("nowhere.dll"), content);
         },
         false},
        {"Empty", [](const QString& content) { SchedulerTest::WriteBytes(content, {}); }, true},
    };
    QStringList names;
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.Name);
        Template(name, {{"To", name.toLower() + "@example.org"}});
        c.Body(paths.psTemplatesPath + "/content_" + name + ".dll");
        names << name;
    }
    WriteLines(paths.QueuesFile, names);
    Tavrels::LiveCandidateTests live;
    Tavrels::QueueSender sender(
        paths, clock, live, [] {}, [](int) {});
    sender.SendQueuedTasks();
    sender.SendQueuedTasks(); // the second run names nothing again

    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].rcptTos, QStringList{"empty@example.org"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString line = "Error: '" + paths.psTemplatesPath + "/content_" +
                             QString::fromLatin1(c.Name) + ".dll' TEMP_NO_CONTENT_S";
        EXPECT_EQ(Log().count(line), c.Sends ? 0 : 1) << Log().join('\n').toStdString();
    }
    EXPECT_EQ(Queue(), (QStringList{"Missing", "Dangling"}));
    EXPECT_TRUE(sender.WriteFailure().isEmpty());
}

// An id names one template. A run follows its template's own head file, not any head that
// carries the id: a copy made by hand carries it too, a delete ends the run whatever copy is
// left, and a move takes the queue line along, so a template written later under the old name
// is not sent unless something queues it. A delete takes only its own run's journal.
class TemplateIdentityTest : public QueueSenderTest {
protected:
    static constexpr int Count = 6;

    void SetUp() override {
        QueueSenderTest::SetUp();
        for (int i = 0; i < Count; ++i)
            to << QStringLiteral("r%1@example.org").arg(i);
    }

    void OneByOne(const QString& name) {
        Template(name, {{"To", to.join(", ")}, {"One By One", "True"}});
        if (!Lines(paths.psTemplatesFile).contains(name))
            WriteLines(paths.psTemplatesFile, Lines(paths.psTemplatesFile) << name);
    }
    QString File(const char* prefix, const QString& name) const {
        return paths.psTemplatesPath + u'/' + prefix + name + ".dll";
    }
    // What a file manager does: the files copied, the id with them.
    void Copy(const QString& from, const QString& to) const {
        for (const char* prefix : {"head_", "content_"})
            ASSERT_TRUE(QFile::copy(File(prefix, from), File(prefix, to)));
    }
    void Move(const QString& from, const QString& to) const {
        for (const char* prefix : {"head_", "content_"})
            ASSERT_TRUE(QFile::rename(File(prefix, from), File(prefix, to)));
    }
    std::optional<QString> Delete(const QString& name) const {
        return Mailcore::TemplateStore(paths.psTemplatesPath, paths.psTemplatesFile,
                                       paths.QueuesFile)
            .Delete(name);
    }
    // A run that stops once n messages went out, as a logout's SIGTERM does; then a start.
    void RunCutOffAfter(int n) {
        Tavrels::LiveCandidateTests live;
        Tavrels::QueueSender sender(
            paths, clock, live, [] {}, [](int) {}, [&] { return server.messages().size() >= n; });
        sender.SendQueuedTasks();
    }
    void Restart() {
        ASSERT_TRUE(Tavrels::LazySendRunner({paths, clock, [] {}, [](int) {},
                                             [] {
                                                 return false;
                                             }})
                        .ClearFinishedRuns());
    }
    // Messages per recipient, and per subject when asked.
    QMap<QString, int> Received(const QString& subject = {}) const {
        QMap<QString, int> counts;
        for (const Peers::ReceivedMail& mail : server.messages())
            if (subject.isEmpty() ||
                Header(Peers::MimeReader::readBytes(mail.data), "subject") == subject)
                for (const QString& address : mail.rcptTos)
                    ++counts[address];
        return counts;
    }
    QMap<QString, int> EachOnce() const {
        QMap<QString, int> counts;
        for (const QString& address : to)
            counts[address] = 1;
        return counts;
    }

    QStringList to;
};

TEST_F(TemplateIdentityTest, ADeleteOfATwinLeavesTheOtherRunsJournal) {
    OneByOne("Told");
    WriteLines(paths.QueuesFile, {"Told"});
    RunCutOffAfter(2);
    Copy("Told", "T"); // an import of an export taken before the rename did the same
    EXPECT_EQ(Delete("T"), std::nullopt);
    Restart();
    Run();
    EXPECT_EQ(Received(), EachOnce());
    EXPECT_EQ(Log().filter("Resumed: 2 of 6").size(), 1);
}

TEST_F(TemplateIdentityTest, ACopyTakesUpNothingOfTheOriginalsRun) {
    OneByOne("T");
    WriteLines(paths.QueuesFile, {"T"});
    RunCutOffAfter(2);
    Copy("T", "Tc");
    Platform::IniFile::Write(File("head_", "Tc"), "Head", "Subject",
                             QString::fromLatin1(QByteArray("Copy").toBase64()));
    WriteLines(paths.QueuesFile, {"Tc", "T"});
    Restart();
    Run();
    EXPECT_EQ(Received("Copy"), EachOnce());
    EXPECT_EQ(Received("Hello"), EachOnce());
    EXPECT_EQ(Log().filter("carry one id").size(), 2) << Log().join('\n').toStdString();
    EXPECT_TRUE(Queue().isEmpty());
}

TEST_F(TemplateIdentityTest, ADeleteEndsTheRunThoughACopyCarriesItsId) {
    OneByOne("T");
    WriteLines(paths.QueuesFile, {"T"});
    pumped = [this] {
        if (server.messages().size() == 2 && !QFileInfo::exists(File("head_", "Tc"))) {
            Copy("T", "Tc");
            EXPECT_EQ(Delete("T"), std::nullopt);
        }
    };
    Run();
    // The delete took the run's journal between two messages: none follows.
    EXPECT_EQ(server.messages().size(), 2) << Log().join(QChar(10)).toStdString();
    EXPECT_EQ(Log().filter("\"T\" was deleted while it was sent").size(), 1);
    EXPECT_TRUE(Log().filter("was renamed").isEmpty());
    pumped = [] {
    };
    Run();
    EXPECT_EQ(server.messages().size(), 2);
}

TEST_F(TemplateIdentityTest, AMovedRunTakesItsQueueLineAlong) {
    OneByOne("T");
    WriteLines(paths.QueuesFile, {"T"});
    pumped = [this] {
        if (server.messages().size() == 2 && !QFileInfo::exists(File("head_", "T9"))) {
            Move("T", "T9");
            Template("T", {{"To", "new@example.org"}}); // a new template under the old name
        }
    };
    Run();
    EXPECT_EQ(Log().filter("\"T\" was renamed \"T9\" while it was sent").size(), 1);
    pumped = [] {
    };
    Run();
    EXPECT_EQ(Received(), EachOnce());
    EXPECT_TRUE(Queue().isEmpty());
}

TEST_F(TemplateIdentityTest, AnImportOfTheSameTemplateGoesOnWithItsRun) {
    OneByOne("T");
    WriteLines(paths.QueuesFile, {"T"});
    // Exported before the run gave it its id.
    const QString exported = root.filePath("export/templates");
    ASSERT_TRUE(QDir().mkpath(exported));
    for (const char* prefix : {"head_", "content_"})
        ASSERT_TRUE(QFile::copy(File(prefix, "T"), exported + u'/' + prefix + "T.dll"));
    pumped = [&] {
        if (server.messages().size() == 2) {
            Mailcore::TreeCopier copier;
            Mailcore::TemplatesImport(copier, paths.psTemplatesPath).Run(exported);
        }
    };
    Run();
    EXPECT_EQ(Received(), EachOnce());
    EXPECT_TRUE(Log().filter("was deleted").isEmpty());
    EXPECT_TRUE(Queue().isEmpty());
}

// Unknown is not empty: a template whose head or body is there but cannot be read stays queued,
// named once while it stays so, and is sent once it can be read; a start keeps the journal of a
// run whose head cannot be read, so the run is taken up, not begun again.
TEST_F(TemplateIdentityTest, ATemplateThatCannotBeReadStaysQueuedAndIsNamedOnce) {
    for (const char* prefix : {"head_", "content_"}) {
        SCOPED_TRACE(prefix);
        OneByOne("T");
        WriteLines(paths.QueuesFile, {"T"});
        const QString file = File(prefix, "T");
        const QByteArray bytes = SchedulerTest::ReadBytes(file);
        Testing::PutObstacle(file, Testing::Obstacle::Folder);
        const qsizetype before = server.messages().size();
        Tavrels::LiveCandidateTests live;
        Tavrels::QueueSender sender(
            paths, clock, live, [] {}, [](int) {});
        sender.SendQueuedTasks();
        sender.SendQueuedTasks();
        EXPECT_EQ(server.messages().size(), before);
        EXPECT_EQ(Log().filter("TEMP_UNREAD_S").size(), 1) << Log().join('\n').toStdString();
        EXPECT_EQ(Queue(), QStringList{"T"});
        Testing::ClearObstacle(file);
        SchedulerTest::WriteBytes(file, bytes);
        sender.SendQueuedTasks();
        EXPECT_EQ(server.messages().size(), before + Count);
        EXPECT_TRUE(Queue().isEmpty());
        QFile::remove(Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date()));
    }
}

TEST_F(TemplateIdentityTest, AStartKeepsTheJournalOfARunWhoseHeadCannotBeRead) {
    OneByOne("T");
    WriteLines(paths.QueuesFile, {"T"});
    RunCutOffAfter(2);
    const QString head = File("head_", "T");
    const QByteArray bytes = SchedulerTest::ReadBytes(head);
    Testing::PutObstacle(head, Testing::Obstacle::Folder);
    Restart();
    Testing::ClearObstacle(head);
    SchedulerTest::WriteBytes(head, bytes);
    Restart();
    Run();
    EXPECT_EQ(Received(), EachOnce());
    EXPECT_EQ(Log().filter("Resumed: 2 of 6").size(), 1);
}

// Options read again before each message of a run: when they cannot be read, are gone for a
// moment or no longer ask for the proxy the run goes through, the run stops after the message in
// hand with the queue kept; no message goes past the proxy. The next run reads them afresh.
TEST_F(TemplateIdentityTest, OptionsLostDuringARunStopItWithTheQueueKept) {
    Peers::SocksProxy proxy("puser", "ppass");
    ASSERT_TRUE(proxy.isRunning());
    QDir().mkpath(QFileInfo(Mailcore::UserSettings::FilePath()).path());
    Platform::IniFile::Write(Mailcore::UserSettings::FilePath(), "Settings", "ProxyTestHost",
                             "127.0.0.1");
    Platform::IniFile::Write(Mailcore::UserSettings::FilePath(), "Settings", "ProxyTestPort",
                             QString::number(server.port()));
    Option("Proxy Server", "Default",
           QStringList{"Socks5", "127.0.0.1", QString::number(proxy.port()), "Y", "puser", "ppass",
                       "/PSEND"}
               .join(u'\t'));
    const QString options = paths.psOptionsFile;
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"cannot be read",
         [&] {
             QFile::remove(options);
             Testing::PutObstacle(options, Testing::Obstacle::Folder);
         }},
        {"gone for a moment",
         [&] {
             QFile::remove(options);
         }},
        {"switched off",
         [&] {
             Option("Proxy Server", "Use", "False");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Option("Proxy Server", "Use", "True");
        const QByteArray kept = SchedulerTest::ReadBytes(options);
        OneByOne("T");
        WriteLines(paths.QueuesFile, {"T"});
        const qsizetype before = server.messages().size();
        bool spoilt = false;
        pumped = [&] {
            if (!spoilt && server.messages().size() == before + 2) {
                spoilt = true;
                c.spoil();
            }
        };
        Run();
        EXPECT_EQ(server.messages().size(), before + 3); // the message in hand
        EXPECT_EQ(Log().filter("SEND_OPTIONS_LOST_S").size(), 1) << Log().join('\n').toStdString();
        EXPECT_TRUE(Log().contains("Not reached: r3@example.org, r4@example.org, r5@example.org"));
        EXPECT_EQ(Queue(), QStringList{"T"});
        pumped = [] {
        };
        Testing::ClearObstacle(options);
        SchedulerTest::WriteBytes(options, kept);
        Run();
        EXPECT_EQ(server.messages().size(), before + Count);
        EXPECT_TRUE(Queue().isEmpty());
        QFile::remove(Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date()));
    }
    QFile::remove(Mailcore::UserSettings::FilePath());
}
