#pragma once
// An SMTP server on 127.0.0.1 that accepts every command and counts, for envelopes of any size
// (counting_smtp.py). Connections are served one after another.
//
//   Peers::CountingServer server;
//   ... send to 127.0.0.1:server.port() ...
//   QList<Peers::CountedMail> mails = server.mails(1);  // waits for that many messages
#include <QList>
#include <QProcess>

namespace Peers {

struct CountedMail {
    int recipients = 0;
    qint64 bytes = 0;
};

class CountingServer {
public:
    CountingServer();
    ~CountingServer();
    CountingServer(const CountingServer&) = delete;
    CountingServer& operator=(const CountingServer&) = delete;

    quint16 port() const { return m_port; }
    // The messages counted so far, waiting up to a few seconds until there are at least n.
    QList<CountedMail> mails(int n);

private:
    QProcess m_process;
    quint16 m_port = 0;
    QList<CountedMail> m_mails;
};

} // namespace Peers
