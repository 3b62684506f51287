#include "mailcore/sending/SendProcedure.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/data/UserSettings.h"
#include "mailcore/sending/SendJournalFolder.h"
#include "platform/files/WriteFaults.h"
#include "tests/mailcore/sending/RecordingHost.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/MailboxSpellings.h"
#include "tests/support/peers/CountingServer.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/SocksProxy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using Mailcore::MessageFields;
using Mailcore::SendProcedure;
using Mailcore::SendSettings;
using MailcoreTest::RecordingHost;

namespace {

// A host whose settings the test chooses.
class Host : public RecordingHost {
public:
    SendSettings Settings() override { return settings; }
    SendSettings settings{QStringLiteral("False"), {}, QStringLiteral("0")};
};

class SendProcedureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        Mailcore::Tips::Folder(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang"));
        ASSERT_TRUE(server.isRunning());
        UseServer(server);
        fields.Account = fields.Sender = fields.ReplyTo = QStringLiteral("me@example.org");
        fields.To = QStringLiteral("a@example.org, b@example.org");
        fields.PlainText = true;
        host.subject = QStringLiteral("Hi");
        host.content = QStringLiteral("Text");
    }

    // The account me@example.org on that server, plain and without logon.
    static void UseServer(const Peers::SmtpServer& peer) {
        QFile smtp(Mailcore::DataFolders::Paths().psSMTPFile);
        ASSERT_TRUE(smtp.open(QIODevice::WriteOnly));
        smtp.write(QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\tme@example.org\t\t\t/SAEND\r\n")
                       .arg(peer.port())
                       .toUtf8());
    }

    std::unique_ptr<SendProcedure> Procedure() {
        auto procedure = std::make_unique<SendProcedure>(host);
        procedure->Paths(tmp.filePath(u"logs"_qs), tmp.filePath(u"zips"_qs));
        QDir().mkpath(tmp.filePath(u"logs"_qs));
        return procedure;
    }

    QStringList Log() const {
        QFile file(Mailcore::SendLog::PathFor(tmp.filePath(u"logs"_qs), QDate::currentDate()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    }

    QStringList Subjects() const {
        QStringList out;
        for (const Peers::ReceivedMail& mail : server.messages())
            out << Peers::MimeReader::read(mail.file)[u"headers"][u"subject"].toString();
        return out;
    }

    Peers::SmtpServer server;
    QTemporaryDir tmp;
    Host host;
    MessageFields fields;
};

} // namespace

TEST_F(SendProcedureTest, RefusedCheckLeavesNoTrace) {
    fields.ReplyTo.clear();
    std::unique_ptr<SendProcedure> procedure = Procedure();
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Refused);
    EXPECT_EQ(host.boxes, QStringList{u"0:Please enter the reply receiver's e-mail address."_qs});
    EXPECT_EQ(host.focus, QList<int>{int(Mailcore::SendHost::Field::ReplyTo)});
    EXPECT_TRUE(host.status.isEmpty());
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_FALSE(procedure->SendRunning());
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(SendProcedureTest, SecondSendDuringRunIsRefusedAndFirstGoesOn) {
    fields.OneByOne = true;
    std::unique_ptr<SendProcedure> procedure = Procedure();
    std::optional<SendProcedure::Result> inner;
    host.onPump = [&](int pump) {
        if (pump == 1) {
            inner = procedure->Run(fields);
            // An edit made during the run reaches the later recipients.
            host.subject = QStringLiteral("Changed");
        }
    };
    const SendProcedure::Result result = procedure->Run(fields);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->outcome, SendProcedure::Outcome::OtherRun);
    EXPECT_EQ(result.outcome, SendProcedure::Outcome::Sent);
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(host.boxes.first(),
              u"0:Another sending is in progress. Please wait until it has finished."_qs);
    EXPECT_EQ(Log().filter(u"Begin: "_qs).size(), 1);
    EXPECT_EQ(Subjects(), (QStringList{u"Hi"_qs, u"Changed"_qs}));
    EXPECT_FALSE(procedure->SendRunning());
    EXPECT_EQ(procedure->psmt(), nullptr);
}

TEST_F(SendProcedureTest, PauseIsBoundedAndComesBeforeEveryMessage) {
    fields.OneByOne = true;
    struct Case {
        QString option;
        QList<int> waits;
        QString step;
    } cases[] = {
        {"0", {}, {}},
        {"5", {5000, 5000}, "Making OBO sending interval: 5 seconds..."},
        // the wait is bounded; the text shows the option as stored
        {"900", {300000, 300000}, "Making OBO sending interval: 900 seconds..."},
        {"99999999999", {300000, 300000}, "Making OBO sending interval: 99999999999 seconds..."},
        {"-3", {}, {}},
        {"ten", {}, {}},
    };
    for (const Case& c : cases) {
        host.waits.clear();
        host.progress.events.clear();
        host.settings.OboInterval = c.option;
        std::unique_ptr<SendProcedure> procedure = Procedure();
        EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Sent);
        EXPECT_EQ(host.waits, c.waits) << c.option.toStdString();
        const QStringList pauses = c.step.isEmpty()
                                       ? QStringList()
                                       : QStringList{u"step:"_qs + c.step, u"step:"_qs + c.step};
        EXPECT_EQ(host.progress.events.filter(u"step:Making"_qs), pauses);
    }
}

TEST_F(SendProcedureTest, StopEndsRunWithoutSummaryAndIsCleared) {
    fields.OneByOne = true;
    fields.To = QStringLiteral("a@example.org, b@example.org, c@example.org");
    host.onPump = [&](int pump) {
        host.stop = host.stop || pump == 1;
    };
    std::unique_ptr<SendProcedure> procedure = Procedure();
    const SendProcedure::Result result = procedure->Run(fields);
    EXPECT_EQ(result.outcome, SendProcedure::Outcome::Stopped);
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_FALSE(host.stop);
    EXPECT_TRUE(host.boxes.isEmpty());
    const QStringList log = Log();
    EXPECT_TRUE(log.last().startsWith(u"End: "_qs));
    EXPECT_TRUE(log.filter(u"Total of"_qs).isEmpty());
    // the block says who received the mail and who did not, just before its end
    EXPECT_EQ(log.mid(log.size() - 4, 3),
              (QStringList{u"Stopped: 1 of 3 message(s) sent."_qs, u"Sent to: a@example.org"_qs,
                           u"Not reached: b@example.org, c@example.org"_qs}));
    EXPECT_FALSE(host.progress.shown);
    EXPECT_EQ(host.progress.count, QStringLiteral("Sending emails..."));
    EXPECT_EQ(host.status.last(), QStringLiteral(" Ready."));
}

TEST_F(SendProcedureTest, BulkIgnoresStopRequest) {
    host.onBox = [&] {
        host.stop = true;
    };
    host.stop = true;
    std::unique_ptr<SendProcedure> procedure = Procedure();
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Sent);
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_FALSE(host.stop);
}

TEST_F(SendProcedureTest, BulkNotAcceptedIsLoggedAndShown) {
    Peers::SmtpServerOptions options;
    options.refuse = QStringList{u"a@example.org"_qs, u"b@example.org"_qs};
    Peers::SmtpServer refusing(options);
    ASSERT_TRUE(refusing.isRunning());
    UseServer(refusing);
    std::unique_ptr<SendProcedure> procedure = Procedure();
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::NotSent);
    EXPECT_TRUE(refusing.messages().isEmpty());
    // the refused recipient and the server's reply are named
    const QString refusal = u"The server refused a@example.org: 550 5.1.1 Recipient refused"_qs;
    EXPECT_EQ(host.boxes, QStringList{u"1:The message could not be sent.\n"_qs + refusal});
    const QStringList log = Log();
    EXPECT_EQ(log.at(log.size() - 3), u"Error: "_qs + refusal);
    EXPECT_EQ(log.at(log.size() - 2), QStringLiteral("The message could not be sent."));
    EXPECT_TRUE(log.last().startsWith(u"End: "_qs));
    EXPECT_EQ(host.progress.events.filter(u"count:"_qs),
              (QStringList{u"count:Sending 1/1 email..."_qs, u"count:Sending emails..."_qs,
                           u"count:Sending emails..."_qs}));
    EXPECT_EQ(procedure->psmt(), nullptr);
}

// Commas and blanks name nobody: the send asks for a recipient, as for empty boxes, and logs
// nothing.
TEST_F(SendProcedureTest, OnlyCommasAskForARecipient) {
    for (const auto& [oneByOne, to] :
         {std::pair(true, u","_qs), std::pair(false, u","_qs), std::pair(false, u",,"_qs),
          std::pair(true, u" , , "_qs), std::pair(false, u", ,\u00A0,"_qs)}) {
        SCOPED_TRACE(to.toStdString());
        fields.OneByOne = oneByOne;
        fields.To = to;
        host.boxes.clear();
        std::unique_ptr<SendProcedure> procedure = Procedure();
        EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Refused);
        EXPECT_EQ(host.boxes, QStringList{u"0:"_qs + Mailcore::Tips::GetTip(u"NEED_RECEIVERS"_qs)});
        EXPECT_TRUE(Log().isEmpty());
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

// One address in several boxes, bare or with a name, in other letter case, is mailed once:
// one RCPT in a bulk message, one message one by one, as it first stands.
TEST_F(SendProcedureTest, EachAddressIsMailedOnce) {
    fields.To = QStringLiteral("a@example.org, Ann <a@EXAMPLE.org>, B <b@example.org>");
    fields.CC = QStringLiteral("b@Example.Org, A@example.org");
    fields.BCC = QStringLiteral("a@example.org");
    std::unique_ptr<SendProcedure> procedure = Procedure();
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Sent);
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].rcptTos,
              (QStringList{u"a@example.org"_qs, u"b@example.org"_qs}));

    fields.OneByOne = true;
    procedure = Procedure();
    const SendProcedure::Result result = procedure->Run(fields);
    EXPECT_EQ(result.outcome, SendProcedure::Outcome::Sent);
    EXPECT_EQ(result.total, 2);
    const QList<Peers::ReceivedMail> mails = server.messages().mid(1);
    QStringList to;
    for (const Peers::ReceivedMail& mail : mails)
        to << mail.rcptTos;
    EXPECT_EQ(to, (QStringList{u"a@example.org"_qs, u"b@example.org"_qs}));
}

// Two spellings of one mailbox go out as one: one RCPT in a bulk message, one message one by
// one, to the first spelling's wire form; the account stored in one spelling sends a message
// that names it in the other.
TEST_F(SendProcedureTest, EachSpellingOfOneMailboxIsMailedOnce) {
    for (const Testing::MailboxSpelling& pair : Testing::MailboxSpellings()) {
        SCOPED_TRACE(pair.what);
        QFile smtp(Mailcore::DataFolders::Paths().psSMTPFile);
        ASSERT_TRUE(smtp.open(QIODevice::WriteOnly));
        smtp.write(QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\t%2\t\t\t/SAEND\r\n")
                       .arg(server.port())
                       .arg(pair.first)
                       .toUtf8());
        smtp.close();
        fields.Account = pair.second;
        fields.To = pair.first;
        fields.CC = u"Ann <"_qs + pair.second + u'>';
        fields.BCC = pair.second;
        for (const bool oneByOne : {false, true}) {
            fields.OneByOne = oneByOne;
            const qsizetype before = server.messages().size();
            const SendProcedure::Result result = Procedure()->Run(fields);
            EXPECT_EQ(result.outcome, SendProcedure::Outcome::Sent)
                << host.boxes.join(u'\n').toStdString();
            const QList<Peers::ReceivedMail> mails = server.messages().mid(before);
            ASSERT_EQ(mails.size(), 1) << oneByOne;
            EXPECT_EQ(mails[0].rcptTos, QStringList{pair.wire}) << oneByOne;
        }
    }
}

// Two accounts with one address: the default one sends, wherever it stands in the file.
TEST_F(SendProcedureTest, OfTwoAccountsWithOneAddressTheDefaultSends) {
    Peers::SmtpServer chosen;
    ASSERT_TRUE(chosen.isRunning());
    const auto line = [](quint16 port, const char* name) {
        return QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\t%2\tme@example.org\t\t\t/SAEND")
            .arg(port)
            .arg(QLatin1String(name));
    };
    QFile smtp(Mailcore::DataFolders::Paths().psSMTPFile);
    ASSERT_TRUE(smtp.open(QIODevice::WriteOnly));
    smtp.write((line(server.port(), "First") + u"\r\n" + line(chosen.port(), "Chosen") + u"\r\n")
                   .toUtf8());
    smtp.close();
    QString& defaultAccount = Mailcore::Options::Shared().psSMTPOpt[0];
    const QString before = defaultAccount;
    defaultAccount = line(chosen.port(), "Chosen");
    const SendProcedure::Outcome outcome = Procedure()->Run(fields).outcome;
    defaultAccount = before;
    EXPECT_EQ(outcome, SendProcedure::Outcome::Sent);
    EXPECT_EQ(chosen.messages().size(), 1);
    EXPECT_TRUE(server.messages().isEmpty());
}

// An accounts file that cannot be read does not make the account a deleted one: the default
// account sends, as the window said when it started, and the log says why; without a default
// the box names the file.
TEST_F(SendProcedureTest, AnAccountsFileThatCannotBeReadSendsThroughTheDefault) {
    const QString file = Mailcore::DataFolders::Paths().psSMTPFile;
    QString& defaultAccount = Mailcore::Options::Shared().psSMTPOpt[0];
    const QString before = defaultAccount;
    defaultAccount = QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\tme@example.org\t\t\t/SAEND")
                         .arg(server.port());
    Testing::PutObstacle(file, Testing::Obstacle::Folder);
    const QString why = Platform::StoredFile::Refusal(file, Platform::StoredFile::Kind::Record);
    fields.Account = QStringLiteral("Me@Example.org");
    const SendProcedure::Outcome sent = Procedure()->Run(fields).outcome;
    defaultAccount.clear();
    host.boxes.clear();
    const SendProcedure::Outcome refused = Procedure()->Run(fields).outcome;
    defaultAccount = before;
    Testing::ClearObstacle(file);

    EXPECT_EQ(sent, SendProcedure::Outcome::Sent);
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].mailFrom, "me@example.org");
    EXPECT_TRUE(
        Log().contains(u"Notice: "_qs + why + u' ' + Mailcore::Tips::GetTip(u"SMTP_UNREAD"_qs)));
    EXPECT_TRUE(Log().contains(u"Account: me@example.org"_qs));
    EXPECT_EQ(refused, SendProcedure::Outcome::ConnectFailed);
    EXPECT_EQ(host.boxes,
              QStringList{u"1:"_qs + why + u' ' + Mailcore::Tips::GetTip(u"SMTP_UNREAD_NONE"_qs)});
}

// The server refuses the address after one left out as named before: the refusal names it.
TEST_F(SendProcedureTest, ARefusedAddressAfterARepeatedOneIsNamed) {
    Peers::SmtpServerOptions options;
    options.refuse = {u"c@example.org"_qs};
    Peers::SmtpServer refusing(options);
    ASSERT_TRUE(refusing.isRunning());
    UseServer(refusing);
    fields.To = QStringLiteral("a@example.org, a@example.org, b@example.org");
    fields.CC = QStringLiteral("c@example.org");
    std::unique_ptr<SendProcedure> procedure = Procedure();
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::NotSent);
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes[0].contains(u"The server refused c@example.org"_qs))
        << host.boxes[0].toStdString();
}

TEST_F(SendProcedureTest, FolderThatCannotBeArchivedEndsRunBeforeDelivery) {
    QDir().mkpath(tmp.filePath(u"Docs"_qs));
    QFile(tmp.filePath(u"Docs/a.txt"_qs)).open(QIODevice::WriteOnly);
    fields.Attachments = {tmp.filePath(u"Docs"_qs)};
    auto procedure = std::make_unique<SendProcedure>(host);
    // A file where the zips folder should be: no archive can be written.
    QFile(tmp.filePath(u"zips"_qs)).open(QIODevice::WriteOnly);
    QDir().mkpath(tmp.filePath(u"logs"_qs));
    procedure->Paths(tmp.filePath(u"logs"_qs), tmp.filePath(u"zips"_qs));
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::AttachmentFailed);
    EXPECT_TRUE(server.messages().isEmpty());
    const QString text = u"'"_qs + tmp.filePath(u"Docs"_qs) +
                         u"' could not be packed into a ZIP archive; nothing was sent."_qs;
    EXPECT_EQ(host.boxes, QStringList{u"1:"_qs + text});
    const QStringList log = Log();
    EXPECT_EQ(log.at(log.size() - 2), u"Error: "_qs + text);
    EXPECT_TRUE(log.last().startsWith(u"End: "_qs));
}

TEST_F(SendProcedureTest, AutomaticRunKeepsItsArchivesApart) {
    host.mode = QStringLiteral("A");
    QDir().mkpath(tmp.filePath(u"Docs"_qs));
    fields.Attachments = {tmp.filePath(u"Docs"_qs)};
    QDir().mkpath(tmp.filePath(u"zips"_qs));
    QFile(tmp.filePath(u"zips/Manual.zip"_qs)).open(QIODevice::WriteOnly);
    std::unique_ptr<SendProcedure> procedure = Procedure();
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Sent);
    EXPECT_TRUE(QFile::exists(tmp.filePath(u"zips/Manual.zip"_qs)));
    EXPECT_TRUE(QFile::exists(tmp.filePath(u"zips/scheduler/Docs.zip"_qs)));
    EXPECT_TRUE(Log().contains(u"Sending Method: Automatic"_qs));
}

// Each one-by-one turn reads the proxy option again: a proxy switched on while the first turn
// lets events run carries that turn's connection, and switched off again it carries none.
TEST_F(SendProcedureTest, ProxyIsReadAgainAtEachTurn) {
    Peers::SocksProxy proxy(QStringLiteral("puser"), QStringLiteral("ppass"));
    ASSERT_TRUE(proxy.isRunning());
    fields.OneByOne = true;
    const QString wrongPassword =
        QStringLiteral("Socks5\t127.0.0.1\t%1\tY\tpuser\twrong\t/PSEND").arg(proxy.port());
    host.onPump = [&](int pump) {
        host.settings.ProxyUse = pump == 1 ? QStringLiteral("True") : QStringLiteral("False");
        host.settings.ProxyLine = wrongPassword;
    };
    std::unique_ptr<SendProcedure> procedure = Procedure();
    const SendProcedure::Result result = procedure->Run(fields);
    EXPECT_EQ(result.sent, 1);
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].rcptTos, QStringList{u"b@example.org"_qs});
    const QStringList log = Log();
    EXPECT_EQ(log.filter(u"Error: "_qs).size(), 1);
    EXPECT_EQ(log.at(log.size() - 5), QStringLiteral("Total of 1 message(s) sent successfully:"));
    EXPECT_EQ(log.at(log.size() - 2), QStringLiteral("a@example.org"));
}

// A sanitizer build takes minutes for each round trip of a large envelope: there it sends to
// the first count past the old limit only.
#if defined(__SANITIZE_ADDRESS__)
constexpr int LargeCounts[] = {32768};
#else
constexpr int LargeCounts[] = {32768, 100000};
#endif

TEST_F(SendProcedureTest, BulkPastTheOld16BitLimitServesEveryRecipient) {
    Peers::CountingServer counting;
    ASSERT_NE(counting.port(), 0);
    QFile smtp(Mailcore::DataFolders::Paths().psSMTPFile);
    ASSERT_TRUE(smtp.open(QIODevice::WriteOnly));
    smtp.write(QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\tme@example.org\t\t\t/SAEND\r\n")
                   .arg(counting.port())
                   .toUtf8());
    smtp.close();
    int expected = 0;
    for (const int n : LargeCounts) {
        QStringList to;
        for (int i = 1; i <= n; ++i)
            to << QStringLiteral("r%1@example.org").arg(i);
        fields.To = to.join(u", ");
        std::unique_ptr<SendProcedure> procedure = Procedure();
        EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Sent) << n;
        const QList<Peers::CountedMail> mails = counting.mails(++expected);
        ASSERT_EQ(mails.size(), expected);
        EXPECT_EQ(mails.last().recipients, n);
    }
}

TEST_F(SendProcedureTest, OneByOneListHoldsEveryRecipientPastTheOld16BitLimit) {
    fields.OneByOne = true;
    QStringList to;
    for (int i = 1; i <= 100000; ++i)
        to << QStringLiteral("r%1@example.org").arg(i);
    fields.To = to.join(u", ");
    host.onPump = [&](int pump) {
        host.stop = host.stop || pump == 2;
    };
    std::unique_ptr<SendProcedure> procedure = Procedure();
    const SendProcedure::Result result = procedure->Run(fields);
    EXPECT_EQ(result.outcome, SendProcedure::Outcome::Stopped);
    EXPECT_EQ(result.total, 100000);
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(server.messages().size(), 2);
    const QStringList log = Log();
    EXPECT_EQ(log.at(log.size() - 4), u"Stopped: 2 of 100000 message(s) sent."_qs);
    const QString notReached = log.at(log.size() - 2);
    EXPECT_TRUE(notReached.startsWith(u"Not reached: r3@example.org, r4@example.org"_qs));
    EXPECT_TRUE(notReached.endsWith(u", r100000@example.org"_qs));
    EXPECT_EQ(notReached.split(u", "_qs).size(), 99998);
}

TEST_F(SendProcedureTest, CompanyUrlComesFromTheUserSettings) {
    const QString path = Mailcore::UserSettings::FilePath();
    QDir().mkpath(QFileInfo(path).path());
    for (const QString& url : {QString(), u"https://mail.example.net/"_qs}) {
        QFile settings(path);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(url.isEmpty() ? QByteArray() : "[Settings]\r\nCompanyURL=" + url.toUtf8());
        settings.close();
        std::unique_ptr<SendProcedure> procedure = Procedure();
        EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Sent);
        const QJsonObject mail = Peers::MimeReader::read(server.messages().last().file);
        EXPECT_EQ(mail[u"headers"][u"x-companyurl"].toString(),
                  url.isEmpty() ? Mailcore::UserSettings::Default(u"CompanyURL"_qs) : url);
    }
    QFile::remove(path);
}

// What a refused logon or message gets as its reason: the server's own reply, on one line,
// in the box and in the log.
TEST_F(SendProcedureTest, TheServersReplyIsTheReasonInBoxAndLog) {
    struct Case {
        const char* name;
        Peers::SmtpServerOptions options;
        bool oneByOne;
        QString reason;
    };
    const Case cases[] = {
        {"535 wrong password",
         {.authRequired = true, .users = {{u"user"_qs, u"other"_qs}}},
         false,
         u"The server replied: 535 5.7.8 Authentication credentials invalid"_qs},
        {"454 logon not possible now",
         {.authRequired = true, .authReply = u"454 4.7.0 Temporary authentication failure"_qs},
         false,
         u"The server replied: 454 4.7.0 Temporary authentication failure"_qs},
        {"451 after the data",
         {.dataReply = u"451 4.3.0 Mailbox busy, try again later"_qs},
         true,
         u"The server replied: 451 4.3.0 Mailbox busy, try again later"_qs},
        {"550 for a recipient",
         {.refuse = {u"b@example.org"_qs}},
         true,
         u"The server refused b@example.org: 550 5.1.1 Recipient refused"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peers::SmtpServer peer(c.options);
        ASSERT_TRUE(peer.isRunning());
        QFile smtp(Mailcore::DataFolders::Paths().psSMTPFile);
        ASSERT_TRUE(smtp.open(QIODevice::WriteOnly));
        smtp.write(
            QStringLiteral("127.0.0.1\t%1\tN\tY\tuser\tsecret\tMe\tme@example.org\t\t\t/SAEND"
                           "\r\n")
                .arg(peer.port())
                .toUtf8());
        smtp.close();
        host.boxes.clear();
        fields.OneByOne = c.oneByOne;
        QFile::remove(Mailcore::SendLog::PathFor(tmp.filePath(u"logs"_qs), QDate::currentDate()));
        std::unique_ptr<SendProcedure> procedure = Procedure();
        procedure->Run(fields);
        ASSERT_EQ(host.boxes.size(), 1);
        EXPECT_TRUE(host.boxes.first().endsWith(u'\n' + c.reason))
            << host.boxes.first().toStdString();
        EXPECT_TRUE(Log().contains(u"Error: "_qs + c.reason)) << Log().join(u"\n"_qs).toStdString();
        EXPECT_FALSE(Log().join(u'\n').contains(u"secret"_qs));
    }
}

// A server that hangs up after its 354 to DATA: the lost connection is the reason in the box
// and the log; the reply it accepted DATA with is none.
TEST_F(SendProcedureTest, AConnectionLostInTheDataIsTheReasonInBoxAndLog) {
    Peers::SmtpServer dropping({.dropInData = true});
    ASSERT_TRUE(dropping.isRunning());
    UseServer(dropping);
    const QString lost = u"The connection was reset by the SMTP server."_qs;
    for (const bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne);
        host.boxes.clear();
        fields.OneByOne = oneByOne;
        QFile::remove(Mailcore::SendLog::PathFor(tmp.filePath(u"logs"_qs), QDate::currentDate()));
        Procedure()->Run(fields);
        const QString boxes = host.boxes.join(u'\n');
        EXPECT_EQ(host.boxes.filter(lost).size(), oneByOne ? 2 : 1) << boxes.toStdString();
        EXPECT_TRUE(Log().contains(u"Error: "_qs + lost)) << Log().join(u'\n').toStdString();
        for (const QString& text : {boxes, Log().join(u'\n')})
            EXPECT_FALSE(text.contains(u"replied"_qs)) << text.toStdString();
    }
}

// A one-by-one run that was stopped and is sent again asks whether to take up after the
// recipients it served, send to all again or send nothing; a stopped run past its age is not
// offered, and a finished one is not either.
TEST_F(SendProcedureTest, AStoppedRunSentAgainAsksWhetherToTakeUp) {
    using Resume = Mailcore::SendHost::Resume;
    using Outcome = SendProcedure::Outcome;
    const QString journals =
        Mailcore::SendJournalFolder(Mailcore::DataFolders::Paths().DataPath,
                                    Mailcore::SendJournalFolder::Program::Window)
            .Path();
    fields.OneByOne = true;
    fields.To = QStringLiteral("a@example.org, b@example.org, c@example.org");
    const QStringList all{u"a@example.org"_qs, u"b@example.org"_qs, u"c@example.org"_qs};
    const QString ordinary = u"0:Total of 3 message(s) sent successfully!"_qs;
    const struct {
        const char* name;
        Resume answer;
        int daysOld;
        Outcome outcome;
        QStringList to;
        QStringList boxes;
    } cases[] = {
        {"take up",
         Resume::TakeUp,
         0,
         Outcome::Sent,
         {u"c@example.org"_qs},
         {u"0:1 message(s) sent successfully in this run; 2 had been sent by the earlier run it "
          "took up."_qs}},
        {"send to all", Resume::SendToAll, 0, Outcome::Sent, all, {ordinary}},
        {"send nothing", Resume::SendNothing, 0, Outcome::Stopped, {}, {}},
        {"past its age",
         Resume::TakeUp,
         Mailcore::SendJournalFolder::WindowKeptDays + 1,
         Outcome::Sent,
         all,
         {ordinary}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs stopped by other tests of this process are none of this one's.
        QDir(journals).removeRecursively();
        host.onPump = [&, from = host.pumps](int pump) {
            host.stop = host.stop || pump == from + 2;
        };
        ASSERT_EQ(Procedure()->Run(fields).outcome, Outcome::Stopped);
        for (const QString& file : QDir(journals).entryList(QDir::Files)) {
            QFile journal(journals + u'/' + file);
            ASSERT_TRUE(journal.open(QIODevice::ReadWrite));
            journal.setFileTime(QDateTime::currentDateTime().addDays(-c.daysOld),
                                QFileDevice::FileModificationTime);
        }
        host.onPump = {};
        host.resume = c.answer;
        host.questions.clear();
        host.boxes.clear();
        const qsizetype first = server.messages().size();
        EXPECT_EQ(Procedure()->Run(fields).outcome, c.outcome);
        QStringList to;
        for (const Peers::ReceivedMail& mail : server.messages().mid(first))
            to << mail.rcptTos;
        EXPECT_EQ(to, c.to);
        EXPECT_EQ(host.boxes, c.boxes);
        if (c.daysOld) {
            EXPECT_TRUE(host.questions.isEmpty());
            continue;
        }
        ASSERT_EQ(host.questions.size(), 1);
        EXPECT_TRUE(
            host.questions[0].startsWith(u"A one-by-one send of this message stopped on "_qs));
        EXPECT_TRUE(host.questions[0].contains(
            u" after 2 of its 3 recipient(s); the last one served was b@example.org."_qs))
            << host.questions[0].toStdString();
        if (c.outcome == Outcome::Stopped) {
            EXPECT_EQ(Log().at(Log().size() - 2),
                      u"Stopped: nothing sent; the earlier, stopped run of this message was "
                      "neither taken up nor sent to all again."_qs);
            continue;
        }
        // Finished: the same message sent once more goes to everybody, unasked.
        host.questions.clear();
        EXPECT_EQ(Procedure()->Run(fields).sent, 3);
        EXPECT_TRUE(host.questions.isEmpty());
    }
}

// Every write fails from the n-th on, for each n in turn (a disk that fills, a folder that
// cannot be written): once a journal record or a log line is missing the run sends nothing
// more and says why; sent again with writes working, it takes up where it stopped, and every
// recipient gets exactly one message.
TEST_F(SendProcedureTest, AFailedWriteStopsTheRunBeforeTheNextRecipient) {
    fields.OneByOne = true;
    fields.To = QStringLiteral("a@example.org, b@example.org, c@example.org");
    host.settings.OboInterval = QStringLiteral("1");
    const QString journals = Mailcore::DataFolders::Paths().DataPath + u"/journal"_qs;
    for (int n = 0;; ++n) {
        SCOPED_TRACE(n);
        QDir(journals).removeRecursively();
        host.boxes.clear();
        const qsizetype first = server.messages().size();
        Platform::WriteFaults::FailAfter(n);
        const SendProcedure::Result failing = Procedure()->Run(fields);
        Platform::WriteFaults::Clear();
        if (failing.outcome == SendProcedure::Outcome::Sent) {
            EXPECT_FALSE(host.boxes[0].contains(u"Could not write"_qs));
            if (!Log().last().startsWith(u"End: "_qs)) {
                // Only the block's last line was lost: said after the result.
                ASSERT_EQ(host.boxes.size(), 2);
                EXPECT_TRUE(host.boxes[1].startsWith(
                    u"1:"_qs + Mailcore::Tips::GetTip(u"LOG_UNENDED_SENT"_qs) + u' ' +
                    Mailcore::SendLog::PathFor(tmp.filePath(u"logs"_qs), QDate::currentDate()) +
                    u": Input/output error"_qs))
                    << host.boxes[1].toStdString();
                continue;
            }
            ASSERT_EQ(host.boxes.size(), 1);
            break; // no write was left to fail
        }
        ASSERT_EQ(host.boxes.size(), 1);
        ASSERT_LT(n, 100);
        EXPECT_EQ(failing.outcome, SendProcedure::Outcome::WriteFailed);
        if (failing.sent == failing.total) { // a write after the last message: no success, and
                                             // the result box names it first
            EXPECT_TRUE(host.boxes[0].startsWith(u"1:Could not write the send "_qs))
                << host.boxes[0].toStdString();
            EXPECT_EQ(server.messages().size() - first, 3);
            continue;
        }
        EXPECT_EQ(failing.outcome, SendProcedure::Outcome::WriteFailed);
        static const QRegularExpression box(
            u"^1:Could not write the send (journal|log) \\(.+: Input/output error\\); "
            "(nothing was sent\\.|the run stopped before [abc]@example\\.org\\.\n"
            "Stopped: [0-2] of 3 message\\(s\\) sent\\.)$"_qs);
        EXPECT_TRUE(box.match(host.boxes[0]).hasMatch()) << host.boxes[0].toStdString();
        if (host.boxes[0].endsWith(u"; nothing was sent."_qs)) {
            EXPECT_EQ(server.messages().size(), first);
        }

        EXPECT_EQ(Procedure()->Run(fields).outcome, SendProcedure::Outcome::Sent);
        QStringList to;
        for (const Peers::ReceivedMail& mail : server.messages().mid(first))
            to << mail.rcptTos;
        EXPECT_EQ(to, (QStringList{u"a@example.org"_qs, u"b@example.org"_qs, u"c@example.org"_qs}));
    }
}

// A sync of the journal that fails in the background (the disk gives out after the record was
// written): the run stops before a later recipient, or names the failure after the last one;
// sent again, it takes up where it stopped and every recipient gets exactly one message. With one
// recipient the failure can only be seen after the message went.
TEST_F(SendProcedureTest, AFailedJournalSyncStopsTheRunAndIsNamed) {
    const QStringList lists[] = {{u"a@example.org"_qs, u"b@example.org"_qs, u"c@example.org"_qs},
                                 {u"d@example.org"_qs}};
    for (const QStringList& list : lists) {
        SCOPED_TRACE(list.join(u' ').toStdString());
        fields.OneByOne = true;
        fields.To = list.join(u", "_qs);
        host.boxes.clear();
        const qsizetype before = server.messages().size();
        Platform::WriteFaults::FailSyncs();
        const SendProcedure::Result failing = Procedure()->Run(fields);
        Platform::WriteFaults::Clear();
        ASSERT_EQ(host.boxes.size(), 1);
        EXPECT_TRUE(host.boxes[0].contains(u"Could not write the send journal ("_qs))
            << host.boxes[0].toStdString();
        EXPECT_TRUE(host.boxes[0].contains(u": Input/output error)"_qs))
            << host.boxes[0].toStdString();
        EXPECT_GE(server.messages().size(), before + 1);
        if (failing.outcome != SendProcedure::Outcome::Sent) {
            EXPECT_EQ(failing.outcome, SendProcedure::Outcome::WriteFailed);
            EXPECT_EQ(Procedure()->Run(fields).outcome, SendProcedure::Outcome::Sent);
        }
        QStringList to;
        for (const Peers::ReceivedMail& mail : server.messages().mid(before))
            to << mail.rcptTos;
        EXPECT_EQ(to, list);
    }
}

// A file where the journal folder belongs (as root, whom no folder mode stops): nothing is
// sent, and the box and the log say why.
TEST_F(SendProcedureTest, AJournalThatCannotBeWrittenSendsNothingAndSaysWhy) {
    const QString journals =
        Mailcore::SendJournalFolder(Mailcore::DataFolders::Paths().DataPath,
                                    Mailcore::SendJournalFolder::Program::Window)
            .Path();
    QDir(journals).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(journals).path()));
    QFile blocker(journals);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fields.OneByOne = true;
    const SendProcedure::Result result = Procedure()->Run(fields);
    QFile::remove(journals);
    EXPECT_EQ(result.outcome, SendProcedure::Outcome::WriteFailed);
    EXPECT_TRUE(server.messages().isEmpty());
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes[0].startsWith(u"1:Could not write the send journal ("_qs + journals))
        << host.boxes[0].toStdString();
    EXPECT_TRUE(host.boxes[0].endsWith(u": Not a directory); nothing was sent."_qs))
        << host.boxes[0].toStdString();
    const QStringList log = Log();
    EXPECT_EQ(log.at(log.size() - 2), u"Error: "_qs + host.boxes[0].mid(2));
}

TEST_F(SendProcedureTest, AnAttachmentThatIsGoneStopsTheSendNamingIt) {
    const QString gone = tmp.filePath(u"report.pdf"_qs);
    fields.Attachments = {gone};
    EXPECT_EQ(Procedure()->Run(fields).outcome, SendProcedure::Outcome::AttachmentFailed);
    EXPECT_TRUE(server.messages().isEmpty());
    const QString text = u"'"_qs + gone +
                         u"' cannot be read (moved, deleted or not readable); nothing was sent. "
                         "Please restore the file or remove it from the attachments."_qs;
    EXPECT_EQ(host.boxes, QStringList{u"1:"_qs + text});
    EXPECT_TRUE(Log().contains(u"Error: "_qs + text));
}

TEST_F(SendProcedureTest, InlineFilesThatAreNoPicturesRefuseAndUnseenOnesAreAskedFor) {
    const auto file = [this](const QString& name, const QByteArray& data) {
        QFile f(tmp.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
        return f.fileName();
    };
    const QString key = file(u"id_rsa"_qs, "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    const QString pixel = file(u"pixel.gif"_qs, QByteArray("GIF89a\x01\0\x01\0", 10));
    fields.PlainText = false;
    std::unique_ptr<SendProcedure> procedure = Procedure();

    host.content = u"<p>Hi</p><img src=\"%1\" width=0>"_qs.arg(key);
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Refused);
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes[0].endsWith(u":\n" + key)) << host.boxes[0].toStdString();
    EXPECT_TRUE(host.questions.isEmpty());

    host.content = u"<p>Hi</p><img src=\"%1\" width=0>"_qs.arg(pixel);
    host.sendUnseen = false;
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Refused);
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].contains(u'\n' + pixel + u'\n'));
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());

    host.sendUnseen = true;
    EXPECT_EQ(procedure->Run(fields).outcome, SendProcedure::Outcome::Sent);
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_TRUE(Log().contains(u"Notice: sent inline, not shown in the message: "_qs + pixel));
    ASSERT_EQ(server.messages().size(), 1);
    const QList<QJsonObject> parts =
        Peers::MimeReader::parts(Peers::MimeReader::read(server.messages()[0].file));
    ASSERT_EQ(parts.size(), 4); // mixed, related, the HTML and the picture
    EXPECT_EQ(parts[3][u"content_id"].toString(), u"<DEDODOVAVAVUVAZID00>"_qs);
    EXPECT_EQ(parts[3][u"size"].toInt(), 10);
}
