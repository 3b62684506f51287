// Which servers the client trusts (OpenSSL's SSL_CERT_FILE and SSL_CERT_DIR), and TLS sessions
// taken up again with the same server.
#include "smtp/SMTP.h"
#include "tests/smtp/SmtpEvents.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/TestCa.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qpx;

namespace {

// One environment variable set (or unset, for nullopt) until the end of the scope.
class ScopedVariable {
public:
    // The previous value is saved before anything is set, or nullopt when the variable was unset.
    // This keeps "unset" apart from "set to empty", and the destructor restores whichever it was.
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : m_name(name),
          m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value ? std::optional(value->toLocal8Bit()) : std::nullopt);
    }
    ~ScopedVariable() { set(m_was); }
    // Copying is deleted so that each saved value is restored by exactly one destructor.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    const char* m_name;
    std::optional<QByteArray> m_was;
};

// Fills in one receiver, a sender, a subject and a body, so SendMsg has a complete message.
void address(Message& msg) {
    auto to = std::make_shared<Contact>();
    to->EmailAddr("anna@example.org");
    msg.Receivers()->Add(to);
    msg.SenderAddress("sender@example.org");
    msg.Subject("TLS");
    msg.Content("Hello");
}

// Whether SendMsg succeeded, and the errors the SMTP object reported along the way.
struct Sent {
    bool sent = false;
    SmtpEvents::Errors errors;
};

// One message over its own connection, with logon.
Sent sendOne(quint16 port, enuProtocol protocol) {
    SMTP smtp;
    SmtpEvents events(smtp);
    smtp.Protocol(protocol);
    smtp.SMTPUser("user");
    smtp.SMTPPasswd("secret");
    smtp.Connect("127.0.0.1", port);
    Message msg;
    address(msg);
    Sent result;
    result.sent = smtp.SendMsg(msg);
    smtp.Disconnect();
    // Errors are copied only after Disconnect, so anything reported while disconnecting is
    // included too.
    result.errors = events.errors;
    return result;
}

} // namespace

TEST(TlsTrust, ServerCertificatesAreFoundWhereOpenSslLooks) {
    const Peers::TestCa ca;
    const Peers::TestCa other;
    ASSERT_TRUE(ca.isValid() && other.isValid());
    const QString folder = ca.certDir();
    ASSERT_FALSE(folder.isEmpty());
    struct Case {
        const char* what;
        std::optional<QString> file;
        std::optional<QString> dir;
        bool trusted;
    };
    // A server counts as trusted only when its own CA is named, either in SSL_CERT_FILE or in an
    // SSL_CERT_DIR list whose missing first folder is skipped. Another CA, a missing file or no
    // variable at all must leave it untrusted.
    const Case cases[] = {
        {"the CA in SSL_CERT_FILE", ca.caFile(), std::nullopt, true},
        {"the CA in SSL_CERT_DIR", std::nullopt, folder, true},
        {"SSL_CERT_DIR listing a missing folder first", std::nullopt, "/nonexistent:" + folder,
         true},
        {"SSL_CERT_FILE naming another CA", other.caFile(), std::nullopt, false},
        {"SSL_CERT_FILE naming a missing file", "/nonexistent/ca.pem", std::nullopt, false},
        {"neither variable", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Both variables are set again for each case and restored when its iteration ends, so no
        // case leaks its settings into the next one or into later tests.
        const ScopedVariable file("SSL_CERT_FILE", c.file);
        const ScopedVariable dir("SSL_CERT_DIR", c.dir);
        // Each case runs twice: against a StartTls-mode server with qpxTLS, and against a Tls-mode
        // server with qpxSSL.
        for (const auto& [mode, protocol] : {std::pair(Peers::SmtpMode::StartTls, qpxTLS),
                                             std::pair(Peers::SmtpMode::Tls, qpxSSL)}) {
            Peers::SmtpServerOptions options;
            options.mode = mode;
            options.certFile = ca.certFile();
            options.keyFile = ca.keyFile();
            Peers::SmtpServer server(options);
            ASSERT_TRUE(server.isRunning());
            const Sent result = sendOne(server.port(), protocol);
            EXPECT_EQ(result.sent, c.trusted) << c.what;
            if (c.trusted) {
                EXPECT_TRUE(result.errors.isEmpty()) << c.what;
                continue;
            }
            // A refusal must come as exactly one qpxNoCertificate error with this text, and no
            // message may reach the server.
            EXPECT_EQ(result.errors,
                      (SmtpEvents::Errors{{qpxNoCertificate, "There was an error in creating "
                                                             "credentials. (certificate not "
                                                             "trusted)"}}))
                << c.what;
            EXPECT_TRUE(server.messages().isEmpty()) << c.what;
        }
    }
}

TEST(TlsSessions, LaterConnectionsToTheSameServerResume) {
    ASSERT_TRUE(Peers::TestCa::trusted().isValid());
    // Three connections go to the first server: a full handshake is expected first, then two
    // resumed sessions. The second server has the same options, yet its one connection must not
    // resume a session made with the first.
    for (const auto& [mode, protocol] :
         {std::pair(Peers::SmtpMode::StartTls, qpxTLS), std::pair(Peers::SmtpMode::Tls, qpxSSL)}) {
        Peers::SmtpServerOptions options;
        options.mode = mode;
        options.authRequired = true;
        Peers::SmtpServer first(options);
        Peers::SmtpServer second(options);
        ASSERT_TRUE(first.isRunning() && second.isRunning());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(sendOne(first.port(), protocol).sent);
        ASSERT_TRUE(sendOne(second.port(), protocol).sent);
        const QList<Peers::ReceivedMail> mails = first.messages();
        ASSERT_EQ(mails.size(), 3);
        EXPECT_FALSE(mails[0].resumed);
        EXPECT_TRUE(mails[1].resumed);
        EXPECT_TRUE(mails[2].resumed);
        ASSERT_EQ(second.messages().size(), 1);
        EXPECT_FALSE(second.messages().first().resumed); // its own full handshake
        // Every connection, resumed or not, must still log on as the same user.
        for (const Peers::ReceivedMail& mail : mails + second.messages())
            EXPECT_EQ(mail.authUser, "user");
    }
}
