#pragma once
// A SOCKS5 proxy on 127.0.0.1 for tests: Debian's microsocks on a free port.
//
//   Peers::SocksProxy proxy("puser", "ppass");   // user/password required
//   Peers::SocksProxy open;                      // no authentication
//   ASSERT_TRUE(proxy.isRunning());
//   ... connect through 127.0.0.1:proxy.port() ...
//
// The constructor returns once the proxy accepts connections; the destructor kills it by pid.
#include <QProcess>
#include <QString>

namespace Peers {

class SocksProxy {
public:
    explicit SocksProxy(const QString& user = {}, const QString& password = {});
    ~SocksProxy();
    SocksProxy(const SocksProxy&) = delete;
    SocksProxy& operator=(const SocksProxy&) = delete;

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace Peers
