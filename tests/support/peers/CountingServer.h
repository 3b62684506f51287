#pragma once
// An SMTP server on 127.0.0.1 that accepts every command and counts, for envelopes of any size
// (counting_smtp.py). Connections are served one after another.
//
//   Peers::CountingServer server;
//   ... send to 127.0.0.1:server.port() ...
//   QList<Peers::CountedMail> mails = server.mails(1);  // waits for that many messages
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace Peers {

struct CountedMail {
    int recipients = 0;
    qint64 bytes = 0;
    QStringList names; // the recipients' addresses, when the server was asked for them
};

struct CountingOptions {
    bool names = false;   // report each message's recipient addresses
    int replyDelayMs = 0; // wait before the 250 that answers the final dot
    // A message to an address this file names gets its 250 only once the file is gone.
    QString holdFile;
};

class CountingServer {
public:
    explicit CountingServer(const CountingOptions& options = {});
    ~CountingServer();
    CountingServer(const CountingServer&) = delete;
    CountingServer& operator=(const CountingServer&) = delete;

    quint16 port() const { return m_port; }
    // The messages counted so far, waiting up to waitMs until there are at least n.
    QList<CountedMail> mails(int n, int waitMs = 5000);

private:
    QProcess m_process;
    quint16 m_port = 0;
    QList<CountedMail> m_mails;
};

} // namespace Peers
