#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QSslSocket>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// Blocking TCP client with TLS and SOCKS5. Every call returns when its work is done, has failed
// or has waited Timeout milliseconds; failures are reported through Error with the socket error
// numbers of the SMTP component (10061 refused, 10060 timed out, 12039 proxy logon refused...),
// and every change of CurrentState through State. Certificates are verified, chain and host
// name, against the trust configuration of TrustStore. Error's Description is a short reason
// where one is known (why a certificate was not trusted, which proxy could not be found), else
// empty.
class SecureSocket : public QObject {
    Q_OBJECT
public:
    enum Mode { TlsFromStart = 0, StartTlsNow = 4, NoTls = 5 };
    enum Kind { NoProxy = 0, Socks5 = 2 };
    enum Status { Closed = 0, Connecting = 1, Connected = 2, Closing = 3 };

    explicit SecureSocket(QObject* parent = nullptr);

    QString ProxyHost() const { return m_proxyHost; }
    void ProxyHost(const QString& value) { m_proxyHost = value; }
    int ProxyPort() const { return m_proxyPort; }
    void ProxyPort(int value) { m_proxyPort = value; }
    int ProxyKind() const { return m_proxyKind; }
    void ProxyKind(int value) { m_proxyKind = value; }
    QString ProxyUser() const { return m_proxyUser; }
    void ProxyUser(const QString& value) { m_proxyUser = value; }
    void ProxyPassword(const QString& value) { m_proxyPassword = value; }
    int Timeout() const { return m_timeout; }
    void Timeout(int milliseconds) { m_timeout = milliseconds; }
    int SecurityMode() const { return m_mode; }
    // StartTlsNow on an open connection runs the TLS handshake before it returns; a failed
    // handshake closes the connection.
    void SecurityMode(int mode);

    void Connect(const QString& host, int port, const QString& localHost = {}, int localPort = 0);
    // The bytes the server sent since the last call, at most ReadLimit of them, waiting for at
    // least one until the deadline (Timeout from now without one); false (data unchanged) when
    // nothing came.
    bool Receive(QByteArray& data);
    bool Receive(QByteArray& data, QDeadlineTimer deadline);
    // Drops what the server sent and nobody read yet, without waiting.
    void Discard();
    // Hands all of data to the network before it returns.
    bool Send(const QByteArray& data);
    int CurrentState() const { return m_state; }
    int RemotePort() const { return m_socket.peerPort(); }
    QHostAddress LocalAddress() const { return m_socket.localAddress(); }
    bool IsEncrypted() const { return m_socket.isEncrypted(); }
    void Close();

    // The most bytes held from the server at a time: a flooding server cannot fill memory.
    static constexpr qint64 ReadLimit = 256 * 1024;

Q_SIGNALS:
    void State();
    void Error(int Number, const QString& Description);

private:
    enum class Waited { Done, Failed, TimedOut };
    // Until done() holds, the connection drops or the deadline passes. In a program with
    // windows the thread's events run meanwhile, so windows repaint and take clicks; otherwise
    // block(milliseconds) waits as Qt's blocking calls do.
    Waited waitFor(const std::function<bool()>& done, const std::function<bool(int)>& block,
                   QDeadlineTimer deadline);
    // Reports a wait that did not end in done().
    void fail(Waited waited);
    void setState(int state);
    void fail();
    void fail(int number);
    int errorNumber() const;
    QString reason() const;
    QSslConfiguration tlsConfiguration();
    void checkTrust(const QList<QSslError>& errors);
    bool viaProxy() const { return m_proxyKind == Socks5 && !m_proxyHost.isEmpty(); }

    QSslSocket m_socket;
    QString m_peer; // host:port of the server, the key of its TLS session
    // The trust store's word on the server's chain, when it was asked: empty when it anchored
    // the chain, else why not.
    std::optional<QString> m_trustVerdict;
    QString m_proxyHost;
    int m_proxyPort = 1080;
    int m_proxyKind = NoProxy;
    QString m_proxyUser;
    QString m_proxyPassword;
    int m_timeout = 30000;
    int m_mode = NoTls;
    int m_state = Closed;
};

} // namespace Platform
