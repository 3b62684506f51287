#pragma once
// A SOCKS5 proxy on 127.0.0.1 that records what every client offered and sent
// (socks_recorder.py), for tests of which credentials go where.
//
//   Peers::RecordingProxy proxy;
//   ... connect through 127.0.0.1:proxy.port() ...
//   QStringList seen = proxy.connections(); // "<methods hex> <user or -> <password or ->"
#include <QProcess>
#include <QStringList>

namespace Peers {

class RecordingProxy {
public:
    RecordingProxy();
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    quint16 port() const { return m_port; }
    // Every connection so far, in order.
    QStringList connections();

private:
    QProcess m_process;
    quint16 m_port = 0;
    QStringList m_connections;
};

} // namespace Peers
