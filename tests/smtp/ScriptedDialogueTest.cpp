// The dialogue against a server that misbehaves on cue (fixtures/scripted_smtp.py).
#include "smtp/ErrorTable.h"
#include "smtp/SMTP.h"
#include "tests/smtp/SmtpEvents.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/PeerPort.h"
#include "tests/support/peers/TestCa.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qpx;

namespace {

// One connection served from a list of replies; received() is every byte the client sent.
class ScriptedServer {
public:
    // The Python script is started with the steps as compact JSON and a log path in the temporary
    // folder, and its error output goes to the test's. The constructor then blocks until the
    // script reports its listening port; ClientTimeout::Apply and EndWithTest run before the
    // start.
    explicit ScriptedServer(const QJsonArray& steps) {
        Peers::ClientTimeout::Apply();
        Peers::EndWithTest(m_process);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("/usr/bin/python3",
                        {CORVIMO_TEST_DATA_DIR "/scripted_smtp.py",
                         QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact)),
                         m_dir.filePath("received.log")});
        m_port = Peers::ReadPort(m_process);
    }
    // The script is killed whether or not it has ended, and the wait leaves no process behind the
    // object.
    ~ScriptedServer() {
        m_process.kill();
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }
    // This waits up to BusyMachineMs for the script to end before reading its log, so the client
    // should have disconnected first. A log that cannot be opened gives an empty array.
    QByteArray received() {
        m_process.waitForFinished(Testing::BusyMachineMs);
        QFile log(m_dir.filePath("received.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// The name the client gives itself: its host name when that is fully qualified, else the
// address literal of its end of the loopback connection.
QByteArray hello() {
    const QString host = QHostInfo::localHostName();
    return host.contains(u'.') ? host.toLatin1() : QByteArray("[127.0.0.1]");
}

// Builds one script step: the reply as a list of chunks, which the tests use to split a reply into
// pieces, and an optional "then" key for what the server does next, left out when it is empty.
QJsonObject reply(const QStringList& chunks, const QString& then = {}) {
    QJsonObject step{{"reply", QJsonArray::fromStringList(chunks)}};
    if (!then.isEmpty())
        step["then"] = then;
    return step;
}

QJsonObject reply(const QString& text) {
    return reply(QStringList{text});
}

std::shared_ptr<Contact> to(const QString& address) {
    auto c = std::make_shared<Contact>();
    c->EmailAddr(address);
    return c;
}

struct Outcome {
    bool sent;
    QByteArray received;
    SmtpEvents::Errors errors;
};

// The password is always "pa55word". An empty user makes the client greet with HELO and skip AUTH;
// a user makes it send EHLO and log on. Disconnect comes before received() because that call waits
// for the script to finish.
Outcome send(const QJsonArray& steps, Message& msg, enuProtocol protocol = qpxNone,
             const QString& user = {}) {
    ScriptedServer server(steps);
    EXPECT_NE(server.port(), 0);
    SMTP smtp;
    SmtpEvents events(smtp);
    smtp.Protocol(protocol);
    smtp.SMTPUser(user);
    smtp.SMTPPasswd("pa55word");
    smtp.Connect("127.0.0.1", server.port());
    const bool sent = smtp.SendMsg(msg);
    smtp.Disconnect();
    return {sent, server.received(), events.errors};
}

// Three To addresses and one Cc give four RCPT TO commands, so the scripts answer MAIL and then
// four recipients before DATA.
Message threeRecipients() {
    Message msg;
    msg.SenderAddress("s@example.org");
    for (const char* address : {"r1@example.org", "r2@example.org", "r3@example.org"})
        msg.Receivers()->Add(to(address));
    msg.CC()->Add(to("cc@example.org"));
    msg.Content("Hello");
    return msg;
}

} // namespace

// The replies answer the greeting, HELO, MAIL and r1, and the 550 refuses r2. The send fails
// without an error event, and r3 and the Cc are never offered.
TEST(ScriptedDialogue, SecondOfThreeRecipientsRefused) {
    Message msg = threeRecipients();
    const Outcome outcome = send({reply("220 hi\r\n"), reply("250 hello\r\n"), reply("250 ok\r\n"),
                                  reply("250 ok\r\n"), reply("550 no such user\r\n")},
                                 msg);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.errors.isEmpty());
    EXPECT_EQ(outcome.received, "HELO " + hello() +
                                    "\r\n"
                                    "MAIL FROM:<s@example.org>\r\n"
                                    "RCPT TO:<r1@example.org>\r\n"
                                    "RCPT TO:<r2@example.org>\r\n");
}

TEST(ScriptedDialogue, RepliesSplitOverSeveralSegments) {
    Message msg = threeRecipients();
    // The greeting's second line splits inside its code ("22" then "0-second line"), the first
    // AUTH prompt splits inside "334", and the reply to the dot spans two lines. The client must
    // join the segments into lines and judge each reply by its last line.
    const Outcome outcome =
        send({reply({"220-mail.example.org ESMTP\r\n22", "0-second line\r\n", "220 ready\r\n"}),
              reply({"250-mail.example.org\r\n250-SIZE 1000\r\n", "250-8BITMIME\r\n",
                     "250 AUTH LOGIN\r\n"}),
              reply({"3", "34 VXNlcm5hbWU6\r\n"}), reply("334 UGFzc3dvcmQ6\r\n"),
              reply({"235 2.7.0 ", "Authentication successful\r\n"}), reply({"250 ", "ok\r\n"}),
              reply("250 ok\r\n"), reply("250 ok\r\n"), reply("250 ok\r\n"), reply("250 ok\r\n"),
              reply({"354 go", " ahead\r\n"}), reply({"250-queued\r\n", "250 as 12\r\n"})},
             msg, qpxNone, "user");
    EXPECT_TRUE(outcome.sent);
    EXPECT_TRUE(outcome.received.startsWith(
        QByteArray("EHLO " + hello() +
                   "\r\nAUTH LOGIN\r\ndXNlcg==\r\ncGE1NXdvcmQ=\r\nMAIL FROM:<s@example.org>\r\n")));
    EXPECT_TRUE(outcome.received.contains("RCPT TO:<cc@example.org>\r\nDATA\r\n"));
    EXPECT_TRUE(outcome.received.endsWith("\r\n.\r\nQUIT\r\n"));
}

TEST(ScriptedDialogue, UnaskedLinesAreNotTakenForTheNextReply) {
    Message msg = threeRecipients();
    // a 554 sent along with the greeting must not count as the reply to HELO
    const Outcome outcome =
        send({reply("220 hi\r\n554 unasked\r\n"), reply("250 hello\r\n"), reply("250 ok\r\n"),
              reply("250 ok\r\n"), reply("250 ok\r\n"), reply("250 ok\r\n"), reply("250 ok\r\n"),
              reply("354 go\r\n"), reply("250 queued\r\n")},
             msg);
    // The nine replies cover the greeting, HELO, MAIL, four recipients, DATA and the dot. If the
    // 554 were taken as HELO's reply, every later reply would be off by one.
    EXPECT_TRUE(outcome.sent);
}

// The server answers the final dot with 354 rather than a 2xx, so the message counts as not sent
// and no QUIT follows.
TEST(ScriptedDialogue, EndOfDataAnsweredWith354) {
    Message msg = threeRecipients();
    const Outcome outcome = send({reply("220 hi\r\n"), reply("250 hello\r\n"), reply("250 ok\r\n"),
                                  reply("250 ok\r\n"), reply("250 ok\r\n"), reply("250 ok\r\n"),
                                  reply("250 ok\r\n"), reply("354 go\r\n"), reply("354 more?\r\n")},
                                 msg);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.received.endsWith("\r\n.\r\n"));
    EXPECT_FALSE(outcome.received.contains("QUIT"));
}

TEST(ScriptedDialogue, BrokenStartTlsNeverSeesCredentials) {
    ASSERT_TRUE(Peers::TestCa::trusted().isValid());
    for (const QString& user : {QStringLiteral("user"), QString()}) {
        // This runs with and without a user. After "220 go ahead" the script's "garbage" step
        // follows and the handshake fails, giving exactly one qpxNoCertificate error. EHLO appears
        // only once, so no second greeting followed the failure.
        Message msg = threeRecipients();
        const Outcome outcome = send({reply("220 hi\r\n"), reply("250-hello\r\n250 STARTTLS\r\n"),
                                      reply({"220 go ahead\r\n"}, "garbage")},
                                     msg, qpxTLS, user);
        EXPECT_FALSE(outcome.sent);
        // after STARTTLS only the TLS hello went out
        EXPECT_TRUE(outcome.received.startsWith(
            QByteArray("EHLO " + hello() + "\r\nSTARTTLS\r\n\x16\x03")));
        for (const char* secret : {"AUTH", "dXNlcg==", "cGE1NXdvcmQ=", "pa55word", "MAIL", "EHLO "})
            EXPECT_EQ(outcome.received.count(secret), secret == QLatin1String("EHLO ") ? 1 : 0)
                << secret;
        ASSERT_EQ(outcome.errors.size(), 1);
        EXPECT_EQ(outcome.errors.first().first, qpxNoCertificate);
    }
}

TEST(ScriptedDialogue, LongUserGoesOutOnOneLine) {
    // A 64-byte name encodes to 88 base64 characters, longer than the 76-character lines of MIME
    // base64, yet it must go out as one line. After the 535 nothing more is sent and no error
    // event is raised.
    const QString user(64, QChar('u'));
    Message msg = threeRecipients();
    const Outcome outcome = send({reply("220 hi\r\n"), reply("250 hello\r\n"), reply("334 u\r\n"),
                                  reply("334 p\r\n"), reply("535 5.7.8 bad credentials\r\n")},
                                 msg, qpxNone, user);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.errors.isEmpty());
    EXPECT_TRUE(
        outcome.received.contains(QByteArray("\r\n" + user.toLatin1().toBase64() + "\r\n")));
    EXPECT_TRUE(outcome.received.endsWith("cGE1NXdvcmQ=\r\n")); // nothing after the refusal
}

TEST(ScriptedDialogue, RefusedGreetingAndRefusedData) {
    struct Case {
        const char* what;
        QJsonArray steps;
        QByteArray received;
    };
    // Neither a 554 nor a 3xx greeting draws any command. A 3xx to EHLO ends the dialogue after
    // EHLO alone, though a user is set.
    const Case cases[] = {
        {"greeting 554", {reply("554 go away\r\n")}, ""},
        {"greeting 3xx", {reply("354 odd\r\n")}, ""},
        {"EHLO 3xx", {reply("220 hi\r\n"), reply("354 odd\r\n")}, "EHLO " + hello() + "\r\n"},
    };
    for (const Case& c : cases) {
        Message msg = threeRecipients();
        const Outcome outcome = send(c.steps, msg, qpxNone, "user");
        EXPECT_FALSE(outcome.sent) << c.what;
        EXPECT_EQ(outcome.received, c.received) << c.what;
    }
}

TEST(ScriptedDialogue, EnvelopeWithoutRecipientsAndARefusedData) {
    struct Case {
        const char* what;
        QStringList addresses;
        QByteArray envelope;
    };
    // With no recipients the envelope goes from MAIL FROM straight to DATA, and a RCPT reply is
    // scripted only when addresses exist. The 554 refuses DATA, and the HTML naming a local
    // picture must remain the message's content.
    const Case cases[] = {
        {"no recipients", {}, "MAIL FROM:<s@example.org>\r\nDATA\r\n"},
    };
    for (const Case& c : cases) {
        Message msg;
        msg.SenderAddress("s@example.org");
        for (const QString& address : c.addresses)
            msg.Receivers()->Add(to(address));
        msg.MsgType(qpxHTML);
        const QString html = QStringLiteral("<img src=\"" CORVIMO_TEST_DATA_DIR "/pixel.gif\">");
        msg.Content(html);
        QJsonArray steps{reply("220 hi\r\n"), reply("250 hello\r\n"), reply("250 ok\r\n")};
        if (!c.addresses.isEmpty())
            steps.append(reply("250 ok\r\n"));
        steps.append(reply("554 no valid recipients\r\n"));
        const Outcome outcome = send(steps, msg);
        EXPECT_FALSE(outcome.sent) << c.what;
        EXPECT_EQ(outcome.received, "HELO " + hello() + "\r\n" + c.envelope) << c.what;
        EXPECT_EQ(msg.Content(), html) << c.what;
    }
}

namespace {

// The most memory the process has held so far, in KB.
qint64 peakKb() {
    // For example, "VmHWM:   12345 kB" loses its label, is trimmed to "12345 kB", and its first
    // word gives 12345. A missing file or line yields 0.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace

TEST(ScriptedDialogue, HostileServersEndWithAnErrorInBoundedTimeAndMemory) {
    // SocketTimeout is a static setting shared by all SMTP objects, so its value is saved here and
    // restored at the end.
    const int shipped = SMTP::SocketTimeout();
    const QJsonObject hi = reply("220 hi\r\n");
    const QJsonObject ok = reply("250 ok\r\n");
    const QJsonArray dialogue{hi, ok, ok, ok, ok, ok, ok, reply("354 go\r\n")};
    struct Case {
        const char* what;
        QJsonArray steps;
        int error; // 0: refused without an error event
    };
    // Each case stalls, floods or refuses. Error 0 marks the 421 greeting, a plain refusal, and
    // the 1 MB line and endless continuations are what the memory check below watches.
    const Case cases[] = {
        {"endless continuation lines", {hi, reply({"250-hello\r\n"}, "continue")}, qpxProtErr},
        {"bytes without a line end", {hi, reply({"250"}, "noend")}, qpxProtErr},
        {"one line of 1 MB", {hi, reply(QStringList{}, "longline")}, qpxProtErr},
        {"greeting trickled byte by byte", {reply({"2"}, "trickle")}, qpxTimeout},
        {"silence after DATA", dialogue, qpxTimeout},
        {"drop after the final dot", QJsonArray(dialogue) << reply(QStringList{}, "drop"),
         qpxConnReset},
        {"421 at greeting", {reply("421 busy, try later\r\n")}, 0},
    };
    const qint64 before = peakKb();
    for (const Case& c : cases) {
        // A server that only stalls is met by a short time-out; the others must end by their
        // own error, long before a time-out that holds however slowly a busy machine reads.
        SMTP::SocketTimeout(c.error == qpxTimeout ? 1500 : Peers::ClientTimeout::Milliseconds);
        Message msg = threeRecipients();
        const Outcome outcome = send(c.steps, msg);
        EXPECT_FALSE(outcome.sent) << c.what;
        if (c.error == 0) {
            EXPECT_TRUE(outcome.errors.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(outcome.errors.size(), 1) << c.what;
            EXPECT_EQ(outcome.errors.first().first, c.error) << c.what;
        }
    }
    // The peak may grow by less than 64 * 1024 KB (64 MB) across all cases, so hostile replies
    // must not be buffered without limit.
    EXPECT_LT(peakKb() - before, 64 * 1024);
    SMTP::SocketTimeout(shipped);
}

// A server that hangs up in the middle of the dialogue: the lost connection is the reason, not
// the last reply it accepted with.
TEST(ScriptedDialogue, ConnectionLostMidDialogueIsNoRefusal) {
    const QJsonObject ok = reply("250 ok\r\n");
    // The greeting plus six 250s answer HELO, MAIL and the four recipients; the first case then
    // adds the 354 to DATA and drops.
    const QJsonArray envelope{reply("220 hi\r\n"), ok, ok, ok, ok, ok, ok};
    struct Case {
        const char* what;
        QJsonArray steps;
    };
    const Case cases[] = {
        {"after the 354 to DATA", QJsonArray(envelope) << reply({"354 go\r\n"}, "drop")},
        {"after a recipient", {reply("220 hi\r\n"), ok, ok, reply({"250 ok\r\n"}, "drop")}},
    };
    for (const Case& c : cases) {
        ScriptedServer server(c.steps);
        ASSERT_NE(server.port(), 0) << c.what;
        SMTP smtp;
        SmtpEvents events(smtp);
        smtp.Connect("127.0.0.1", server.port());
        Message msg = threeRecipients();
        EXPECT_FALSE(smtp.SendMsg(msg)) << c.what;
        // LastReply stays empty, so the last accepted 250 or 354 is not given as the reason for
        // the failure.
        EXPECT_EQ(smtp.LastReply(), "") << c.what;
        // the one reason, not followed by "There is no connection." for the next command
        EXPECT_EQ(events.errors,
                  SmtpEvents::Errors{qMakePair(int(qpxConnReset), ErrorTable::Text(qpxConnReset))})
            << c.what;
    }
}

TEST(ScriptedDialogue, ReplyIsJudgedByItsFinalLine) {
    Message msg = threeRecipients();
    // The continuation lines say 250 but the final line is 554, and that final line refuses the
    // whole EHLO reply.
    const Outcome outcome =
        send({reply("220 hi\r\n"), reply("250-hello\r\n250-SIZE 1000\r\n554 go away\r\n")}, msg,
             qpxNone, "user");
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.received, "EHLO " + hello() + "\r\n"); // no AUTH after the 554
}

TEST(ScriptedDialogue, RefusedStartTlsSaysSoAndSendsNothingInClear) {
    // without a user name too: STARTTLS chosen never falls back to a plain HELO
    for (const QString& user : {QStringLiteral("user"), QString()}) {
        Message msg = threeRecipients();
        // A 502 to STARTTLS yields one qpxNoSecure error, whose text is the table's text followed
        // by the refusal in parentheses.
        const Outcome outcome = send({reply("220 hi\r\n"), reply("250-hello\r\n250 STARTTLS\r\n"),
                                      reply("502 5.5.1 not here\r\n")},
                                     msg, qpxTLS, user);
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(outcome.received, "EHLO " + hello() + "\r\nSTARTTLS\r\n");
        EXPECT_EQ(outcome.errors,
                  (SmtpEvents::Errors{{qpxNoSecure, "The secure communications is not available "
                                                    "on this machine. (STARTTLS refused: 502 "
                                                    "5.5.1 not here)"}}));
    }
}
