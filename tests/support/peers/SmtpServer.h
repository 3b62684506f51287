#pragma once
// An SMTP server on 127.0.0.1 for tests: Debian's aiosmtpd run by smtp_server.py.
//
//   Peers::SmtpServer server;                  // plain, AUTH LOGIN offered (user/secret)
//
//   Peers::SmtpServerOptions options;
//   options.mode = Peers::SmtpMode::StartTls;  // or Tls: TLS from the first byte
//   options.authRequired = true;
//   options.refuse = {"b@example.org"};        // 550 for that RCPT, others accepted
//   options.dataDelayMs = 500;                 // answers each message half a second late
//   options.holdData = true;                   // answers each message when server.release()
//   options.holdFor = {"c@example.org"};       // only a message to c@ waits for release()
//   options.holdInDataAfter = 65536;           // stops reading a message after 64 KiB of it
//                                              // until server.release()
//   options.silentConnection = 2;              // never greets the second connection
//   options.silentAfterData = 2;               // saves the second message, never answers it
//   Peers::SmtpServer server(options);
//   ASSERT_TRUE(server.isRunning());
//   ... send to 127.0.0.1:server.port(), user "user", password "secret" ...
//   QList<Peers::ReceivedMail> mails = server.messages();     // in arrival order
//   int tried = server.logons();                              // AUTH attempts, good or bad
//
// Every accepted message is saved before the server answers its DATA, so messages() is
// complete once the client has its reply. TLS set-ups use TestCa::trusted() unless a
// certificate is given. The destructor kills the server by its pid.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace Peers {

enum class SmtpMode { Plain, StartTls, Tls };

struct SmtpServerOptions {
    SmtpMode mode = SmtpMode::Plain;
    bool authRequired = false;
    QStringList refuse{};                             // RCPT addresses answered with 550
    int dataDelayMs = 0;                              // a slow server: pause before each DATA reply
    QMap<QString, QString> users{{"user", "secret"}}; // AUTH LOGIN accounts; empty: no AUTH
    QString dataReply{};     // answers every message's data instead of 250 ("451 4.3.0 ...")
    QString authReply{};     // answers every logon instead of 235 or 535 ("454 4.7.0 ...")
    bool dropInData = false; // hangs up right after its 354 to DATA
    QString certFile{};      // empty: TestCa::trusted()
    bool holdData = false;   // answers each message's data only once release() lets it
    QStringList holdFor{};   // as holdData, for messages to these RCPT addresses only
    int holdInDataAfter = 0; // bytes of each message read before it waits for release()
    QString keyFile{};
    int silentConnection = 0; // that connection (from 1) is never greeted nor answered
    int silentAfterData = 0;  // that message (from 1) is saved and never answered
};

struct ReceivedMail {
    QString file; // the .eml file
    QByteArray data;
    QString mailFrom;
    QStringList rcptTos;
    QString authUser; // empty when the client did not log on
    bool tls = false;
    bool resumed = false; // over a TLS session resumed from an earlier connection
};

class SmtpServer {
public:
    explicit SmtpServer(const SmtpServerOptions& options = {});
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString spoolDir() const { return m_spool.path(); }
    QList<ReceivedMail> messages() const;
    // With holdData or holdInDataAfter: how many messages have come in so far (answered or not),
    // with holdFor how many of those it holds; and the answer for every one that waits.
    int arrived() const;
    void release();
    // With silentConnection: whether that connection has begun its silence.
    bool silent() const;
    // How many logons clients have tried, good or bad; -1 when the count cannot be read.
    int logons() const;
    // How many RCPT commands have come, as noted at most half a second ago; -1 when the note
    // cannot be read.
    int recipients() const;

private:
    QTemporaryDir m_spool;
    QProcess m_process;
    quint16 m_port = 0;
};

// An smtp.dll line for a plain server on this machine, without logon: "Desk <desk@example.org>".
QString PlainAccountLine(quint16 port);

} // namespace Peers
