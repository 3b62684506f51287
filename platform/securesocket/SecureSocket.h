#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>

using SSL = struct ssl_st;

namespace Platform {

class WaitCut;

// Blocking TCP client with TLS and SOCKS5. Every call returns when its work is done, has failed
// or has waited Timeout milliseconds; failures are reported through Error with the socket error
// numbers of the SMTP component (10061 refused, 10060 timed out, 12039 proxy logon refused...),
// and every change of CurrentState through State. Certificates are verified, chain and host
// name, against the process's trust of TlsContext. Error's Description is a short reason
// where one is known (why a certificate was not trusted, which proxy could not be found), else
// empty.
class SecureSocket : public QObject {
    Q_OBJECT
public:
    enum Mode { TlsFromStart = 0, StartTlsNow = 4, NoTls = 5 };
    enum Kind { NoProxy = 0, Socks5 = 2 };
    enum Status { Closed = 0, Connecting = 1, Connected = 2, Closing = 3 };

    explicit SecureSocket(QObject* parent = nullptr);
    ~SecureSocket() override;
    SecureSocket(const SecureSocket&) = delete;
    SecureSocket& operator=(const SecureSocket&) = delete;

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
    int RemotePort() const { return m_remotePort; }
    // The local end's address as text ("192.0.2.1", "2001:db8::1"), empty when not connected.
    QString LocalAddress() const;
    bool IsEncrypted() const { return m_ssl != nullptr; }
    void Close();

    // Another thread may shorten this socket's waits through cut; none by default.
    void Cut(std::shared_ptr<const WaitCut> cut) { m_cut = std::move(cut); }
    // The last connection was dropped because the cut ended one of its waits; cleared by
    // Connect.
    bool WasCut() const { return m_wasCut; }

    // The most bytes held from the server at a time: a flooding server cannot fill memory.
    static constexpr qint64 ReadLimit = 256 * 1024;

Q_SIGNALS:
    void State();
    void Error(int Number, const QString& Description);

private:
    enum class Waited { Ready, TimedOut, Cut };
    // Until the descriptor is ready for events (POLLIN, POLLOUT) or the deadline passes: poll()
    // with the time left, or less once the cut has come. Nothing else runs meanwhile: a
    // program with windows calls the socket from a worker thread.
    Waited wait(short events, QDeadlineTimer deadline);
    // Waits as the last TLS call asked (read or write); false, with the failure reported, when
    // the wait did not end ready.
    bool waitTls(int result, QDeadlineTimer deadline);
    bool openTcp(const QString& host, int port, const QString& localHost, int localPort,
                 QDeadlineTimer deadline);
    bool throughProxy(const QString& host, int port, QDeadlineTimer deadline);
    bool sendRaw(const char* data, qsizetype size, QDeadlineTimer deadline);
    bool receiveRaw(char* data, qsizetype size, QDeadlineTimer deadline);
    bool handshake(const QString& host, QDeadlineTimer deadline);
    // TLS holds bytes already read from the socket (a whole record or part of one).
    bool buffered() const;
    // Reads what has arrived, at most size bytes, without waiting: the count; 0 when nothing
    // is there yet, with waitFor set to what to wait for (POLLOUT when TLS must write first);
    // -1 when the connection ended (reported).
    qsizetype readSome(char* data, qsizetype size, short& waitFor);
    void setState(int state);
    // Reports the failure and drops the connection: a connection that failed is not reused.
    void fail(int number, const QString& description = {});
    void failErrno(int error);
    void failWait(Waited waited);
    void release();
    bool viaProxy() const { return m_proxyKind == Socks5 && !m_proxyHost.isEmpty(); }

    int m_fd = -1;
    SSL* m_ssl = nullptr;
    QString m_peer; // host:port of the server, the key of its TLS session
    QString m_host;
    int m_remotePort = 0;
    QString m_proxyHost;
    int m_proxyPort = 1080;
    int m_proxyKind = NoProxy;
    QString m_proxyUser;
    QString m_proxyPassword;
    int m_timeout = 30000;
    int m_mode = NoTls;
    int m_state = Closed;
    std::shared_ptr<const WaitCut> m_cut;
    bool m_wasCut = false;
};

} // namespace Platform
