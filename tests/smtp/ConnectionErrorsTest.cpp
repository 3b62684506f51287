// Error codes, texts, states and progress steps as a caller of the component sees them.
#include "smtp/SMTP.h"
#include "tests/smtp/SmtpEvents.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/SocksProxy.h"
#include "tests/support/peers/TestCa.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace Qpx;

namespace {

using Errors = QList<QPair<int, QString>>;

// Binds a free localhost port and returns its number; once probe is destroyed nothing listens
// there, so a connect to it is refused.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // nothing listens once probe is gone
}

// Builds a contact that has only an address, with no display name.
std::shared_ptr<Contact> to(const QString& address) {
    auto c = std::make_shared<Contact>();
    c->EmailAddr(address);
    return c;
}

// Smallest message the tests can send: one sender, one receiver and a short body.
void address(Message& msg) {
    msg.SenderAddress("s@example.org");
    msg.Receivers()->Add(to("r@example.org"));
    msg.Content("Hello");
}

} // namespace

// Pins a fresh object's defaults: proxy port 1080 with SOCKS5, closed state, error code 0 with
// empty text, and no secure protocol.
TEST(SmtpObject, NewObjectDefaults) {
    SMTP smtp;
    EXPECT_EQ(smtp.ProxyPort(), 1080);
    EXPECT_EQ(smtp.ProxyType(), qpxSocks5);
    EXPECT_EQ(smtp.State(), qpxClosed);
    EXPECT_EQ(smtp.ErrCode(), 0);
    EXPECT_TRUE(smtp.ErrDesc().isEmpty());
    EXPECT_EQ(smtp.Protocol(), qpxNone);
}

// Without Connect, both TestLogon and SendMsg fail. The failure is reported only through ErrCode
// and ErrDesc, with no Error or Progress event, and the message content is left as it was.
TEST(SmtpObject, SendingUnconnectedSetsConnectFirstWithoutEvent) {
    SMTP smtp;
    SmtpEvents events(smtp);
    Message msg;
    address(msg);
    EXPECT_FALSE(smtp.TestLogon());
    EXPECT_FALSE(smtp.SendMsg(msg));
    EXPECT_EQ(smtp.ErrCode(), qpxConnectFirst);
    EXPECT_EQ(smtp.ErrDesc(), "Before sending mail, must connect to the SMTP server first!");
    EXPECT_TRUE(events.errors.isEmpty());
    EXPECT_TRUE(events.progress.isEmpty());
    EXPECT_EQ(msg.Content(), "Hello");
}

// Runs one plain-text and one HTML send, each with a picture file on disk, and compares the
// progress steps and state changes each reports.
TEST(SmtpObject, ProgressAndStatesInOrder) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    QFile picture(dir.filePath("p.gif"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("GIF89a");
    picture.close();

    struct Case {
        enuMsgType type;
        QList<int> progress;
    };
    // Steps 5 to 7 are reported only for the HTML message, which has an inline picture to embed;
    // the text message goes from step 4 to step 8.
    const Case cases[] = {
        {qpxText, {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15}},
        {qpxHTML, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SMTP smtp;
        SmtpEvents events(smtp);
        QStringList texts;
        // Progress passes its text by non-const reference. Overwriting it here checks that each
        // later step still arrives with the component's own text, since first and last are
        // compared below.
        QObject::connect(&smtp, &SMTP::Progress, [&texts](int, QString& text) {
            texts << text;
            text = "changed by a handler";
        });
        Message msg;
        address(msg);
        msg.MsgType(c.type);
        // The img source points at the real GIF written above, so the HTML case has a local file
        // to embed.
        msg.Content(QStringLiteral("<img src=\"%1\">").arg(picture.fileName()));
        smtp.Connect("127.0.0.1", server.port());
        EXPECT_TRUE(smtp.SendMsg(msg));
        smtp.Disconnect();
        EXPECT_EQ(events.progress, c.progress);
        EXPECT_EQ(events.states, (QList<int>{qpxConnecting, qpxConnected, qpxClosing, qpxClosed}));
        ASSERT_EQ(texts.size(), c.progress.size());
        EXPECT_EQ(texts.first(), "Searching and connecting to the SMTP server...");
        EXPECT_EQ(texts.last(), "Disconnecting from the SMTP server...");
        EXPECT_TRUE(texts.contains("Sending the backgroud sound..."));
    }
    // One message per case, two in all, reaches the server.
    EXPECT_EQ(server.messages().size(), 2);
}

// Ports 0, -1 and 65536 are all taken to mean 25. A local listener on 25 is needed to prove the
// connect, so the test skips when that port cannot be bound.
TEST(SmtpObject, PortOutsideItsRangeMeans25) {
    QTcpServer port25;
    if (!port25.listen(QHostAddress::LocalHost, 25))
        GTEST_SKIP() << "port 25 is taken or not ours to open";
    for (int port : {0, -1, 65536}) {
        SMTP smtp;
        smtp.Connect("127.0.0.1", port);
        EXPECT_EQ(smtp.State(), qpxConnected) << port;
        EXPECT_EQ(smtp.SMTPPort(), 25) << port;
    }
}

// Connect's last two arguments set the local address and port; closedPort supplies a port that is
// free to bind from.
TEST(SmtpObject, ConnectsFromTheGivenLocalPort) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const quint16 local = closedPort();
    SMTP smtp;
    smtp.Connect("127.0.0.1", listener.serverPort(), "127.0.0.1", local);
    ASSERT_EQ(smtp.State(), qpxConnected);
    // The connect's wait runs this thread's events, so the listener may have taken it already.
    ASSERT_TRUE(listener.hasPendingConnections() || listener.waitForNewConnection(5000));
    EXPECT_EQ(listener.nextPendingConnection()->peerPort(), local);
}

// StateChg passes the new state by reference, and whatever a handler leaves there becomes State().
// Here that is closed, even though the server accepted the connection.
TEST(SmtpObject, StateHandlerHasTheLastWord) {
    Peers::SmtpServer server;
    SMTP smtp;
    QObject::connect(&smtp, &SMTP::StateChg, [](enuState& state) { state = qpxClosed; });
    smtp.Connect("127.0.0.1", server.port());
    EXPECT_EQ(smtp.State(), qpxClosed);
}

// A refused connect raises exactly one error event whose code and text match ErrCode and ErrDesc.
// The states go from connecting straight to closed, never through connected.
TEST(SmtpErrors, RefusedConnection) {
    SMTP smtp;
    SmtpEvents events(smtp);
    smtp.Connect("127.0.0.1", closedPort());
    EXPECT_EQ(smtp.State(), qpxClosed);
    EXPECT_EQ(events.errors, (Errors{{qpxConnReject, "The connection was forcefully rejected."}}));
    EXPECT_EQ(smtp.ErrCode(), qpxConnReject);
    EXPECT_EQ(smtp.ErrDesc(), "The connection was forcefully rejected.");
    EXPECT_EQ(events.states, (QList<int>{qpxConnecting, qpxClosed}));
}

// A rejected password only makes TestLogon return false: it raises no error event and leaves
// ErrCode at 0. A later SendMsg with that password still fails, and nothing is delivered.
TEST(SmtpErrors, WrongPasswordIsARefusedLogonNotAnEvent) {
    Peers::SmtpServerOptions options;
    options.authRequired = true;
    Peers::SmtpServer server(options);
    for (const char* password : {"wrong", "secret"}) {
        SMTP smtp;
        SmtpEvents events(smtp);
        smtp.SMTPUser("user");
        smtp.SMTPPasswd(password);
        smtp.Connect("127.0.0.1", server.port());
        ASSERT_EQ(smtp.State(), qpxConnected);
        EXPECT_EQ(smtp.TestLogon(), password == QLatin1String("secret"));
        smtp.Disconnect();
        EXPECT_TRUE(events.errors.isEmpty());
        EXPECT_EQ(smtp.ErrCode(), 0);
    }
    SMTP smtp;
    smtp.SMTPUser("user");
    smtp.SMTPPasswd("wrong");
    smtp.Connect("127.0.0.1", server.port());
    Message msg;
    address(msg);
    EXPECT_FALSE(smtp.SendMsg(msg));
    EXPECT_TRUE(server.messages().isEmpty());
}

// A wrong proxy password gives the SOCKS5 auth error, and a closed proxy port gives the
// refused-connection error. In both cases the state ends closed and SendMsg fails. The server
// receiving nothing shows the component never falls back to connecting directly.
TEST(SmtpErrors, ProxyFailuresNeverGoDirect) {
    Peers::SmtpServer server;
    Peers::SocksProxy proxy("puser", "ppass");
    ASSERT_TRUE(proxy.isRunning());
    struct Case {
        quint16 proxyPort;
        const char* password;
        Errors errors;
    };
    const Case cases[] = {
        {proxy.port(),
         "wrong",
         {{qpxS5AuthFailed,
           "The SOCKS5 server rejected the connection because authorization failed."}}},
        {closedPort(), "ppass", {{qpxConnReject, "The connection was forcefully rejected."}}},
    };
    for (const Case& c : cases) {
        SMTP smtp;
        SmtpEvents events(smtp);
        smtp.ProxyHost("127.0.0.1");
        smtp.ProxyPort(c.proxyPort);
        smtp.ProxyUser("puser");
        smtp.ProxyPasswd(c.password);
        smtp.Connect("127.0.0.1", server.port());
        EXPECT_EQ(smtp.State(), qpxClosed);
        EXPECT_EQ(events.errors, c.errors);
        // The error text must not echo the proxy password.
        EXPECT_FALSE(smtp.ErrDesc().contains(c.password));
        Message msg;
        address(msg);
        EXPECT_FALSE(smtp.SendMsg(msg));
    }
    EXPECT_TRUE(server.messages().isEmpty());
}

// A trusted CA issues one certificate for another host name and one that has already expired,
// while a second, unrelated CA stands in as unknown. Each failure must be a single
// qpxNoCertificate event whose text ends with the reason in parentheses.
TEST(SmtpErrors, CertificateThatDoesNotVerify) {
    const Peers::TestCa& trusted = Peers::TestCa::trusted();
    ASSERT_TRUE(trusted.issue("othername", {"mail.example.org"}));
    ASSERT_TRUE(trusted.issue("expired", {"localhost", "127.0.0.1"}, -1));
    const Peers::TestCa stranger;
    ASSERT_TRUE(stranger.isValid());
    struct Case {
        const char* what;
        QString cert;
        QString key;
        Peers::SmtpMode mode;
        QString reason;
    };
    const Case cases[] = {
        {"unknown CA, TLS", stranger.certFile(), stranger.keyFile(), Peers::SmtpMode::Tls,
         "certificate not trusted"},
        {"unknown CA, STARTTLS", stranger.certFile(), stranger.keyFile(), Peers::SmtpMode::StartTls,
         "certificate not trusted"},
        {"other host name", trusted.dir() + "/othername.pem", trusted.dir() + "/othername.key",
         Peers::SmtpMode::Tls, "host name mismatch"},
        {"expired", trusted.dir() + "/expired.pem", trusted.dir() + "/expired.key",
         Peers::SmtpMode::StartTls, "certificate expired"},
    };
    for (const Case& c : cases) {
        Peers::SmtpServerOptions options;
        options.mode = c.mode;
        options.certFile = c.cert;
        options.keyFile = c.key;
        Peers::SmtpServer server(options);
        ASSERT_TRUE(server.isRunning());
        SMTP smtp;
        SmtpEvents events(smtp);
        // The server's implicit TLS mode pairs with qpxSSL and its STARTTLS mode with qpxTLS.
        smtp.Protocol(c.mode == Peers::SmtpMode::Tls ? qpxSSL : qpxTLS);
        smtp.SMTPUser("user");
        smtp.SMTPPasswd("secret");
        smtp.Connect("127.0.0.1", server.port());
        Message msg;
        address(msg);
        EXPECT_FALSE(smtp.SendMsg(msg)) << c.what;
        EXPECT_EQ(events.errors,
                  (Errors{{qpxNoCertificate,
                           "There was an error in creating credentials. (" + c.reason + ")"}}))
            << c.what;
        EXPECT_EQ(smtp.State(), qpxClosed) << c.what;
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

// A sender address holding CR LF is rejected, with those characters shown as [U+000D][U+000A]. An
// attachment path that does not exist, or that names a folder, gives qpxIOErr. None of these cases
// delivers anything.
TEST(SmtpErrors, EnvelopeAndAttachmentsAreCheckedBeforeMailFrom) {
    Peers::SmtpServer server;
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QString sender;
        QString attachment;
        Errors errors;
    };
    const Case cases[] = {
        {"line break in sender",
         "s@example.org>\r\nRCPT TO: <x@evil.org",
         {},
         {{qpxInvalidMailAddress, "The email address specified is invalid. "
                                  "(s@example.org>[U+000D][U+000A]RCPT TO: <x@evil.org)"}}},
        {"missing attachment",
         "s@example.org",
         dir.filePath("missing.bin"),
         {{qpxIOErr, "An error has occured while performing a File I/O operation."}}},
        {"folder as attachment",
         "s@example.org",
         dir.path(),
         {{qpxIOErr, "An error has occured while performing a File I/O operation."}}},
    };
    for (const Case& c : cases) {
        SMTP smtp;
        SmtpEvents events(smtp);
        Message msg;
        address(msg);
        msg.SenderAddress(c.sender);
        if (!c.attachment.isEmpty()) {
            auto attach = std::make_shared<Attach>();
            attach->FileName("a.bin");
            attach->FullName(c.attachment);
            msg.Attachs()->Add(attach);
        }
        smtp.Connect("127.0.0.1", server.port());
        EXPECT_FALSE(smtp.SendMsg(msg)) << c.what;
        EXPECT_EQ(events.errors, c.errors) << c.what;
        // The absence of progress step 2 is how these tests tell that the failure came before that
        // step.
        EXPECT_FALSE(events.progress.contains(2)) << c.what;
    }
    EXPECT_TRUE(server.messages().isEmpty());
}

// Each recipient holds something that could alter or split an SMTP command or is not a usable
// address. The cases are a line break, stray angle brackets, a comma, a space, a tab, a non-ASCII
// local part, U+2028, a zero-width joiner, a 60-character non-ASCII label and an empty string.
// Every one must give qpxInvalidMailAddress before step 2.
TEST(SmtpErrors, RecipientThatCouldChangeACommandStopsBeforeMailFrom) {
    Peers::SmtpServer server;
    for (const QString& recipient :
         {u"b@example.org\nDATA"_qs, u"you@example.org> <evil@example.net"_qs,
          u"a@example.org,b@example.org"_qs, u"a b@example.org"_qs, u"a@example.org\t"_qs,
          u"<a@example.org"_qs, u"отправитель@пример.рф"_qs, u"x@a\u2028b.org"_qs,
          u"x@a\u200Db.org"_qs, QString(u"x@"_qs + QString(60, u'ä') + u".de"_qs), QString()}) {
        SMTP smtp;
        SmtpEvents events(smtp);
        Message msg;
        address(msg);
        msg.BCC()->Add(to(recipient));
        smtp.Connect("127.0.0.1", server.port());
        EXPECT_FALSE(smtp.SendMsg(msg)) << recipient.toStdString();
        EXPECT_EQ(smtp.ErrCode(), qpxInvalidMailAddress) << recipient.toStdString();
        // The description names the address, its unseen characters by their code points.
        const QString named = QString(recipient)
                                  .replace(u"\n"_qs, u"[U+000A]"_qs)
                                  .replace(u"\t"_qs, u"[U+0009]"_qs)
                                  .replace(u"\u2028"_qs, u"[U+2028]"_qs)
                                  .replace(u"\u200D"_qs, u"[U+200D]"_qs);
        // The empty recipient is exempt from the named-address check; every other text must end
        // with the address in parentheses.
        EXPECT_TRUE(smtp.ErrDesc().endsWith(u" ("_qs + named + u')') || recipient.isEmpty())
            << smtp.ErrDesc().toStdString();
        EXPECT_FALSE(events.progress.contains(2)) << recipient.toStdString();
    }
    EXPECT_TRUE(server.messages().isEmpty());
}

// Non-ASCII domains go out in their xn-- form in MAIL FROM, in every RCPT TO and in the headers.
TEST(SmtpErrors, EnvelopeFollowsTheGrammarWithAsciiDomains) {
    Peers::SmtpServer server;
    SMTP smtp;
    Message msg;
    msg.SenderAddress("me@bücher.example");
    // ß and final sigma are kept, not mapped to "ss" and "σ": those are other domains.
    for (const char* recipient : {"kunde@пример.рф", "anna@straße.de", "x@ςόλος.gr"})
        msg.Receivers()->Add(to(QString::fromUtf8(recipient)));
    smtp.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(smtp.SendMsg(msg));
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].mailFrom, "me@xn--bcher-kva.example");
    EXPECT_EQ(mails[0].rcptTos, (QStringList{"kunde@xn--e1afmkfd.xn--p1ai", "anna@xn--strae-oqa.de",
                                             "x@xn--wxaihc1c.gr"}));
    // Only these two header addresses are checked in the message data.
    for (const char* header : {"<anna@xn--strae-oqa.de>", "<x@xn--wxaihc1c.gr>"})
        EXPECT_TRUE(mails[0].data.contains(header)) << header;
}

// After a refusal, RefusedRecipient gives the address the server refused and LastReply gives the
// server's full reply line.
TEST(SmtpErrors, RefusedRecipientIsNamedWithTheReply) {
    Peers::SmtpServerOptions options;
    options.refuse = QStringList{"r2@example.org"};
    Peers::SmtpServer server(options);
    SMTP smtp;
    Message msg;
    address(msg);
    msg.Receivers()->Add(to("r2@example.org"));
    smtp.Connect("127.0.0.1", server.port());
    EXPECT_FALSE(smtp.SendMsg(msg));
    EXPECT_EQ(smtp.RefusedRecipient(), "r2@example.org");
    EXPECT_EQ(smtp.LastReply(), "550 5.1.1 Recipient refused");
}

// One refused recipient among two fails the whole message without any error event, and nothing is
// delivered, not even to the accepted recipient.
TEST(SmtpErrors, RefusedRecipientFailsTheMessage) {
    Peers::SmtpServerOptions options;
    options.refuse = QStringList{"r2@example.org"};
    Peers::SmtpServer server(options);
    SMTP smtp;
    SmtpEvents events(smtp);
    Message msg;
    address(msg);
    msg.Receivers()->Add(to("r2@example.org"));
    msg.Receivers()->Add(to("r3@example.org"));
    smtp.Connect("127.0.0.1", server.port());
    EXPECT_FALSE(smtp.SendMsg(msg));
    EXPECT_TRUE(events.errors.isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());
}

// A proxy host that does not resolve is reported as the SOCKS5 general-failure code, with the host
// name in the text.
TEST(SmtpErrors, ProxyThatDoesNotResolveIsNamed) {
    SMTP smtp;
    SmtpEvents events(smtp);
    smtp.ProxyHost("no-such-proxy.invalid");
    smtp.Connect("127.0.0.1", 25);
    EXPECT_NE(smtp.State(), qpxConnected);
    EXPECT_EQ(events.errors,
              (Errors{{qpxS5ServerErr, "The SOCKS5 server reported a general failure. (proxy "
                                       "server no-such-proxy.invalid not found)"}}));
}
