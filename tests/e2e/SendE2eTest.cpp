/*
 * End-to-end tests of the send driver: each test starts a local SMTP peer, builds a throwaway data
 * folder through SendRun, saves a template and runs the driver as a child process. Three things
 * are then checked: the driver's output lines (COUNT, BOX and a last RESULT line), the mails the
 * peer received as parsed by MimeReader, and the month's log masked and compared with a golden
 * file. The helpers in the anonymous namespace turn a parsed message into comparable strings, and
 * ExpectSecureLogon holds the checks every received mail must pass. Account and Save both have to
 * run before Send, since the driver reads their files when it starts.
 */
#include "platform/files/StoredFile.h"
#include "tests/e2e/SendRun.h"
#include "tests/mailcore/sending/TestFiles.h"
#include "tests/mailcore/sending/ZipReader.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>

#include <sys/stat.h>

using E2e::SendRun;
using Peers::MimeReader;
using Peers::SmtpServer;

using MailcoreTest::WriteFile;

namespace {

// Options for a peer that demands STARTTLS and a logon; the addresses given in refuse never show
// up among the peer's received mails, which ServerRefusesTwoOfFive relies on.
Peers::SmtpServerOptions StartTlsLogon(QStringList refuse = {}) {
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    options.refuse = std::move(refuse);
    return options;
}

// Yields the first text/plain part's text, or an empty string when there is none, so a later
// startsWith check fails instead of the test crashing.
QString TextBody(const QJsonObject& message) {
    for (const QJsonObject& part : MimeReader::parts(message)) {
        if (part[u"content_type"].toString() == u"text/plain")
            return part[u"text"].toString();
    }
    return {};
}

// The addresses of a header, each with its display name when one was given.
QStringList Addresses(const QJsonObject& message, const QString& header) {
    QStringList out;
    for (const QJsonValue& a : message[u"addresses"][header].toArray()) {
        const QString name = a[u"name"].toString();
        const QString addr = a[u"addr"].toString();
        out << (name.isEmpty() || addr.startsWith(name + u'@') ? addr : name + u" <" + addr + u'>');
    }
    return out;
}

// Every mail went over STARTTLS with the account's logon, came from the account, and reads as
// a clean message whose To header names its one envelope recipient in a one-by-one run.
void ExpectSecureLogon(const QList<Peers::ReceivedMail>& mails, bool oneByOne = false) {
    for (const Peers::ReceivedMail& mail : mails) {
        EXPECT_TRUE(mail.tls);
        EXPECT_EQ(mail.authUser, QStringLiteral("user"));
        EXPECT_EQ(mail.mailFrom, QStringLiteral("me@example.org"));
        const QJsonObject m = MimeReader::read(mail.file);
        ASSERT_FALSE(m.isEmpty());
        EXPECT_TRUE(m[u"defects"].toArray().isEmpty());
        if (oneByOne) {
            // In a one-by-one run each mail has exactly one envelope recipient, and its To header
            // must name that same address with no Cc header showing the other recipients.
            ASSERT_EQ(mail.rcptTos.size(), 1);
            const QJsonArray to = m[u"addresses"][u"to"].toArray();
            ASSERT_EQ(to.size(), 1);
            EXPECT_EQ(to[0][u"addr"].toString(), mail.rcptTos[0]);
            EXPECT_FALSE(m[u"headers"].toObject().contains(u"cc"));
        }
    }
}

} // namespace

// Cc and Bcc addresses join To in a one-by-one run, so three addresses give three mails, each with
// its own macro-filled subject and greeting and the Docs folder attached as Docs.zip.
TEST(SendE2e, OneByOneMailMergeWithFolderArchive) {
    SmtpServer server(StartTlsLogon());
    ASSERT_TRUE(server.isRunning());
    SendRun run;
    run.Account(server.port());
    const QString docs = run.Home() + u"/Docs";
    WriteFile(docs + u"/a.txt", "alpha");
    WriteFile(docs + u"/nested/deep/b.txt", "beta");
    // An empty folder, which must still appear in the archive as the entry "empty/".
    QDir().mkpath(docs + u"/empty");
    SendRun::Template t;
    t.to = QStringLiteral("Ann Lee <ann@example.org>");
    t.cc = QStringLiteral("bob@example.org");
    t.bcc = QStringLiteral("Cy Dee <cy@example.org>");
    t.subject = QStringLiteral("Hello {Full Name of The Recipient}");
    t.content = QStringLiteral("Dear {First Name of The Recipient},\r\nsee the files.");
    t.attachments = {docs};
    t.oneByOne = true;
    t.priority = QStringLiteral("High");
    run.Save(QStringLiteral("merge"), t);

    const QStringList out = run.Send(QStringLiteral("merge"));
    // value() yields an empty string when there is no output at all, so a driver that printed
    // nothing fails this check instead of indexing out of range.
    EXPECT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT Sent 3/3"));
    EXPECT_TRUE(out.contains(u"COUNT Sending 3/3 emails..."_qs));
    EXPECT_TRUE(out.contains(u"BOX 0 Total of 3 message(s) sent successfully!"_qs));

    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 3);
    ExpectSecureLogon(mails, true);
    // Listed in send order, To first, then Cc, then Bcc, matching the order in which the peer
    // recorded the mails.
    struct Expected {
        QString rcpt, to, subject, greeting;
    } expected[] = {
        {"ann@example.org", "Ann Lee <ann@example.org>", "Hello Ann Lee", "Dear Ann,"},
        {"bob@example.org", "bob@example.org", "Hello bob", "Dear bob,"},
        {"cy@example.org", "Cy Dee <cy@example.org>", "Hello Cy Dee", "Dear Cy,"},
    };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject m = MimeReader::read(mails[i].file);
        ASSERT_FALSE(m.isEmpty());
        EXPECT_TRUE(m[u"defects"].toArray().isEmpty());
        EXPECT_EQ(mails[i].rcptTos, QStringList{expected[i].rcpt});
        EXPECT_EQ(Addresses(m, u"to"_qs), QStringList{expected[i].to});
        EXPECT_FALSE(m[u"headers"].toObject().contains(u"cc"));
        EXPECT_FALSE(m[u"headers"].toObject().contains(u"bcc"));
        EXPECT_EQ(m[u"headers"][u"subject"].toString(), expected[i].subject);
        // The template's priority "High" is expected as X-Priority 2.
        EXPECT_EQ(m[u"headers"][u"x-priority"].toString(), QStringLiteral("2"));
        EXPECT_TRUE(TextBody(m).startsWith(expected[i].greeting)) << TextBody(m).toStdString();
        const QJsonObject zip = MailcoreTest::ReadZip(mails[i].file, QStringLiteral("Docs.zip"));
        ASSERT_FALSE(zip.isEmpty());
        EXPECT_TRUE(zip[u"bad"].isNull());
        // QJsonObject keys come sorted, and directory entries end in '/', with each intermediate
        // folder ("nested/", "nested/deep/") listed as its own entry.
        EXPECT_EQ(zip[u"entries"].toObject().keys(),
                  (QStringList{u"a.txt"_qs, u"empty/"_qs, u"nested/"_qs, u"nested/deep/"_qs,
                               u"nested/deep/b.txt"_qs}));
        EXPECT_EQ(zip[u"entries"][u"nested/deep/b.txt"][u"sha256"].toString(),
                  MailcoreTest::Sha256("beta"));
    }
    // The whole run's log must match the golden file once times, dates and the home path are
    // masked by MaskedLog.
    EXPECT_EQ(run.MaskedLog().toStdString(), SendRun::Golden(u"merge.log"_qs).toStdString());
}

TEST(SendE2e, BulkToTwoRecipients) {
    SmtpServer server(StartTlsLogon());
    ASSERT_TRUE(server.isRunning());
    SendRun run;
    run.Account(server.port());
    SendRun::Template t;
    // Without one-by-one, two To addresses go out as a single mail carrying both envelope
    // recipients.
    t.to = QStringLiteral("Ann Lee <ann@example.org>, bob@example.org");
    t.subject = QStringLiteral("News for {Full Name of The Recipient}");
    t.content = QStringLiteral("One message for all.");
    run.Save(QStringLiteral("bulk"), t);

    const QStringList out = run.Send(QStringLiteral("bulk"));
    EXPECT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT Sent 1/1"));
    EXPECT_TRUE(out.contains(u"COUNT Sending 1/1 email..."_qs));
    EXPECT_TRUE(out.contains(u"BOX 0 The message was sent successfully."_qs));
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    ExpectSecureLogon(mails);
    EXPECT_EQ(mails[0].rcptTos, (QStringList{u"ann@example.org"_qs, u"bob@example.org"_qs}));
    const QJsonObject m = MimeReader::read(mails[0].file);
    EXPECT_EQ(Addresses(m, u"to"_qs),
              (QStringList{u"Ann Lee <ann@example.org>"_qs, u"bob@example.org"_qs}));
    // With two recipients the recipient macros stay as typed.
    EXPECT_EQ(m[u"headers"][u"subject"].toString(),
              QStringLiteral("News for {Full Name of The Recipient}"));
    EXPECT_EQ(run.MaskedLog().toStdString(), SendRun::Golden(u"bulk.log"_qs).toStdString());
}

TEST(SendE2e, ServerRefusesTwoOfFive) {
    // The peer turns away bob from To and dee from Bcc, so three of the five one-by-one mails get
    // through.
    SmtpServer server(StartTlsLogon({u"bob@example.org"_qs, u"dee@example.org"_qs}));
    ASSERT_TRUE(server.isRunning());
    SendRun run;
    run.Account(server.port());
    SendRun::Template t;
    t.to = QStringLiteral("ann@example.org, bob@example.org, Cy <cy@example.org>");
    t.bcc = QStringLiteral("dee@example.org, Eve <eve@example.org>");
    t.subject = QStringLiteral("Hi");
    t.content = QStringLiteral("Text");
    t.oneByOne = true;
    run.Save(QStringLiteral("five"), t);

    const QStringList out = run.Send(QStringLiteral("five"));
    // Three of five delivered gives NotSent with the count 3/5, while the box still reports the
    // three that went.
    EXPECT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT NotSent 3/5"));
    EXPECT_TRUE(out.contains(u"BOX 0 Total of 3 message(s) sent successfully!"_qs));
    const QList<Peers::ReceivedMail> mails = server.messages();
    ExpectSecureLogon(mails, true);
    QStringList received;
    // Each mail has one recipient, so the joined list keeps the send order with the two refused
    // addresses left out.
    for (const Peers::ReceivedMail& mail : mails)
        received << mail.rcptTos;
    EXPECT_EQ(received,
              (QStringList{u"ann@example.org"_qs, u"cy@example.org"_qs, u"eve@example.org"_qs}));
    EXPECT_EQ(run.MaskedLog().toStdString(), SendRun::Golden(u"refused.log"_qs).toStdString());
}

TEST(SendE2e, CancelAfterSecondOfThree) {
    SmtpServer server(StartTlsLogon());
    ASSERT_TRUE(server.isRunning());
    SendRun run;
    run.Account(server.port());
    SendRun::Template t;
    t.to = QStringLiteral("ann@example.org, bob@example.org, cy@example.org");
    t.subject = QStringLiteral("Hi");
    t.content = QStringLiteral("Text");
    t.oneByOne = true;
    run.Save(QStringLiteral("cancel"), t);

    // Cancel is clicked while the second message waits for its turn; it still goes out.
    const QStringList out =
        run.Send(QStringLiteral("cancel"), {QStringLiteral("--cancel-at"), QStringLiteral("2")});
    // Two mails were sent and the third never started, so the result is Stopped 2/3, no BOX line
    // is printed at all, and the counter never reaches 3/3.
    EXPECT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT Stopped 2/3"));
    EXPECT_FALSE(out.filter(u"BOX"_qs).size()) << out.join(u'\n').toStdString();
    EXPECT_FALSE(out.contains(u"COUNT Sending 3/3 emails..."_qs));
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);
    ExpectSecureLogon(mails, true);
    EXPECT_EQ(mails[0].rcptTos, QStringList{u"ann@example.org"_qs});
    EXPECT_EQ(mails[1].rcptTos, QStringList{u"bob@example.org"_qs});
    EXPECT_EQ(run.MaskedLog().toStdString(), SendRun::Golden(u"cancel.log"_qs).toStdString());
}

TEST(SendE2e, RefusedConnection) {
    // Listening and then closing leaves a local port with nothing behind it, so the driver's
    // connect is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    SendRun run;
    run.Account(port);
    SendRun::Template t;
    t.to = QStringLiteral("ann@example.org");
    t.subject = QStringLiteral("Hi");
    run.Save(QStringLiteral("refused"), t);

    const QStringList out = run.Send(QStringLiteral("refused"));
    EXPECT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT ConnectFailed 0/0"));
    const QStringList boxes = out.filter(QRegularExpression(u"^BOX"_qs));
    // Two boxes are expected: the first, severity 2, carries the component's own error text and is
    // checked only by its prefix; the second, severity 1, names host and port.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(u"BOX 2 "_qs)); // the component's error, critical
    EXPECT_EQ(boxes[1],
              QStringLiteral("BOX 1 Could not connect to the SMTP server 127.0.0.1:%1").arg(port));
    QString golden = SendRun::Golden(QStringLiteral("connection.log"));
    // The port changes from run to run, so the golden log holds a <port> placeholder that is
    // filled in here.
    golden.replace(u"<port>"_qs, QString::number(port));
    EXPECT_EQ(run.MaskedLog().toStdString(), golden.toStdString());
}

// A pipe or a link to /dev/zero in place of the month's log, and those or an oversized file in
// place of the template's head or content: the send neither waits nor reads without end. The
// template is refused naming its file; a log that cannot take the run's lines sends nothing,
// and the box names it.
TEST(SendE2e, StoredFilesThatAreNoRegularFilesOrTooLargeAreRefused) {
    using Kind = Platform::StoredFile::Kind;
    // One peer serves every case, so the emptiness check at the end of the loop covers all cases
    // run so far.
    SmtpServer server(StartTlsLogon());
    ASSERT_TRUE(server.isRunning());
    const struct {
        const char* file;
        Kind kind;
        const char* obstacle; // pipe, device or oversized
    } cases[] = {
        {"data/templates/head_obo.dll", Kind::Record, "pipe"},
        {"data/templates/head_obo.dll", Kind::Record, "oversized"},
        {"data/templates/content_obo.dll", Kind::Content, "pipe"},
        {"data/templates/content_obo.dll", Kind::Content, "device"},
        {"data/templates/content_obo.dll", Kind::Content, "oversized"},
        {"logs/<month>.log", Kind::Log, "pipe"},
        {"logs/<month>.log", Kind::Log, "device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.obstacle);
        SendRun run;
        run.Account(server.port());
        SendRun::Template t;
        t.to = QStringLiteral("ann@example.org, bob@example.org");
        t.subject = QStringLiteral("Hello");
        t.content = QStringLiteral("Hello {Full Name}");
        t.oneByOne = true;
        run.Save(QStringLiteral("obo"), t);
        // <month> becomes the six-digit year-month, the same log name that MaskedLog reads.
        const QString path = run.DataPath(QString::fromLatin1(c.file).replace(
            u"<month>"_qs, QDate::currentDate().toString(u"yyyyMM"_qs)));
        QDir().mkpath(QFileInfo(path).path());
        // Save has just written the template files at these paths, and both mkfifo and QFile::link
        // fail when the path already exists.
        QFile::remove(path);
        const QByteArray obstacle(c.obstacle);
        if (obstacle == "pipe") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (obstacle == "device") {
            ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // One byte over the stored-file limit for this kind; resize fills the file with zero
            // bytes.
            ASSERT_TRUE(file.resize(Platform::StoredFile::Limit(c.kind) + 1));
        }
        const QStringList out = run.Send(QStringLiteral("obo"));
        const QString refusal = Platform::StoredFile::Refusal(path, c.kind);
        // The driver's standard error must contain the very refusal text StoredFile builds for
        // this path and kind.
        EXPECT_TRUE(run.Errors().contains(refusal)) << run.Errors().toStdString();
        // A log that cannot be written stops the run before any mail goes out, giving WriteFailed
        // 0/2, and a box names the path as not a regular file.
        if (c.kind == Kind::Log) {
            EXPECT_EQ(out.value(out.size() - 1), u"RESULT WriteFailed 0/2"_qs)
                << out.join(u'\n').toStdString();
            EXPECT_TRUE(out.filter(u"BOX "_qs).join(u'\n').contains(path + u": not a regular file"))
                << out.join(u'\n').toStdString();
        } else {
            // A refused template stops the driver before it prints any RESULT line.
            EXPECT_TRUE(out.filter(u"RESULT"_qs).isEmpty()) << out.join(u'\n').toStdString();
        }
        EXPECT_TRUE(server.messages().isEmpty());
    }
}
