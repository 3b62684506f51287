#pragma once
// An SMTP server with TLS from the first byte that stalls inside its TLS records
// (stalling_tls.py), with the trusted test CA's certificate; killed by its pid at the end.
//
//   Peers::StallingTlsServer server(Peers::StallingTlsServer::Mode::HalfRecord);
//   ... connect to 127.0.0.1:server.port() with TLS ...
//   server.waitStalled(ms)   // a connection has begun its silence or its pause
//   server.stalls()          // how many have, read without waiting
#include <QProcess>

namespace Peers {

class StallingTlsServer {
public:
    enum class Mode {
        HalfRecord,  // half of the greeting's record, then silence
        LateRest,    // half of it, the rest 2 s later, then an ordinary dialogue
        NoGreeting,  // the handshake, then silence
        NoHandshake, // no answer to the client's hello
    };

    explicit StallingTlsServer(Mode mode);
    ~StallingTlsServer();
    StallingTlsServer(const StallingTlsServer&) = delete;
    StallingTlsServer& operator=(const StallingTlsServer&) = delete;

    quint16 port() const { return m_port; }
    bool waitStalled(int ms);
    // Without waiting, for a test whose thread must keep running its events: how many
    // connections have begun their silence or their pause so far.
    int stalls();

private:
    QProcess m_process;
    quint16 m_port = 0;
    int m_stalls = 0;
};

} // namespace Peers
