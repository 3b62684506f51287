#include "platform/securesocket/SecureSocket.h"

#include "platform/securesocket/TlsSessions.h"
#include "platform/securesocket/TrustStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslError>
#include <QTimer>

namespace Platform {

namespace {

QString certificateReason(QSslError::SslError error) {
    switch (error) {
    case QSslError::HostNameMismatch:
        return QStringLiteral("host name mismatch");
    case QSslError::CertificateExpired:
        return QStringLiteral("certificate expired");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("certificate not yet valid");
    case QSslError::CertificateRevoked:
        return QStringLiteral("certificate revoked");
    case QSslError::CertificateRejected:
        return QStringLiteral("certificate not trusted");
    default:
        return TrustStore::IsAnchorError(error) ? QStringLiteral("certificate not trusted")
                                                : QSslError(error).errorString();
    }
}

} // namespace

SecureSocket::SecureSocket(QObject* parent) : QObject(parent) {
    m_socket.setReadBufferSize(ReadLimit);
    connect(&m_socket, &QSslSocket::sslErrors, this, &SecureSocket::checkTrust);
}

// A chain Qt could not anchor is given to the trust store; when the store anchors it, only
// the errors saying so are ignored, and a wrong host name or date still ends the handshake.
void SecureSocket::checkTrust(const QList<QSslError>& errors) {
    const QList<QSslError> anchorErrors = TrustStore::AnchorErrors(errors);
    if (anchorErrors.isEmpty())
        return;
    m_trustVerdict = TrustStore::Verify(m_socket.peerCertificateChain());
    if (m_trustVerdict->isEmpty())
        m_socket.ignoreSslErrors(anchorErrors);
}

void SecureSocket::setState(int state) {
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT State();
}

int SecureSocket::errorNumber() const {
    using E = QAbstractSocket::SocketError;
    const bool proxied = viaProxy();
    switch (m_socket.error()) {
    case E::ConnectionRefusedError:
        return proxied ? 12035 : 10061;
    case E::RemoteHostClosedError:
        return 10054;
    case E::HostNotFoundError:
        return proxied ? 12034 : 11001;
    case E::SocketAccessError:
        return proxied ? 12032 : 10013;
    case E::SocketResourceError:
        return 10055;
    case E::SocketTimeoutError:
    case E::ProxyConnectionTimeoutError:
        return 10060;
    case E::NetworkError:
        return proxied ? 12031 : 10050;
    case E::AddressInUseError:
        return 10048;
    case E::SocketAddressNotAvailableError:
        return 10049;
    case E::UnsupportedSocketOperationError:
        return proxied ? 12037 : 10042;
    case E::ProxyAuthenticationRequiredError:
        return 12039;
    case E::ProxyConnectionRefusedError:
        return 10061;
    case E::ProxyConnectionClosedError:
        return 12031;
    case E::ProxyNotFoundError:
        return 12031;
    case E::ProxyProtocolError:
        return 11101;
    case E::SslHandshakeFailedError:
    case E::SslInvalidUserDataError:
    case E::SslInternalError:
        return 12020;
    case E::OperationError:
        return 10057;
    case E::UnfinishedSocketOperationError:
        return 12011;
    default:
        return 11100;
    }
}

QString SecureSocket::reason() const {
    switch (m_socket.error()) {
    case QAbstractSocket::ProxyNotFoundError:
        return QStringLiteral("proxy server %1 not found").arg(m_proxyHost);
    case QAbstractSocket::SslHandshakeFailedError: {
        QStringList reasons;
        if (m_trustVerdict && !m_trustVerdict->isEmpty())
            reasons << *m_trustVerdict;
        for (const QSslError& error : m_socket.sslHandshakeErrors()) {
            const QString text = certificateReason(error.error());
            if (!(m_trustVerdict && TrustStore::IsAnchorError(error.error())) &&
                !reasons.contains(text))
                reasons << text;
        }
        return reasons.isEmpty() ? m_socket.errorString() : reasons.join(QStringLiteral("; "));
    }
    default:
        return {};
    }
}

// Reports the socket's last error; a connection that failed is not reused.
void SecureSocket::fail() {
    fail(errorNumber());
}

void SecureSocket::fail(int number) {
    const QString description = reason();
    m_socket.abort();
    Q_EMIT Error(number, description);
    setState(Closed);
}

SecureSocket::Waited SecureSocket::waitFor(const std::function<bool()>& done,
                                           const std::function<bool(int)>& block,
                                           QDeadlineTimer deadline) {
    const auto dropped = [this] {
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    };
    // A program without windows keeps its timers out of a send: it blocks as before.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !app->inherits("QGuiApplication")) {
        while (!done() && !dropped() && !deadline.hasExpired())
            if (!block(int(deadline.remainingTime())))
                break;
    } else if (!done() && !dropped() && !deadline.hasExpired()) {
        QEventLoop loop;
        const auto check = [&] {
            if (done() || dropped())
                loop.quit();
        };
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&m_socket, &QSslSocket::connected, &loop, check);
        connect(&m_socket, &QSslSocket::encrypted, &loop, check);
        connect(&m_socket, &QSslSocket::readyRead, &loop, check);
        connect(&m_socket, &QSslSocket::bytesWritten, &loop, check);
        connect(&m_socket, &QSslSocket::disconnected, &loop, check);
        connect(&m_socket, &QSslSocket::errorOccurred, &loop, check);
        connect(&m_socket, &QSslSocket::stateChanged, &loop, check);
        if (!deadline.isForever())
            timer.start(std::chrono::milliseconds(deadline.remainingTime()));
        // Returns early, too, when the program is asked to end.
        loop.exec();
    }
    if (done())
        return Waited::Done;
    if (dropped())
        return Waited::Failed;
    return m_socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired()
               ? Waited::TimedOut
               : Waited::Failed;
}

void SecureSocket::fail(Waited waited) {
    if (waited == Waited::TimedOut)
        fail(10060);
    else
        fail();
}

void SecureSocket::SecurityMode(int mode) {
    m_mode = mode;
    if (mode != StartTlsNow || m_state != Connected)
        return;
    m_socket.readAll(); // nothing sent in clear before the handshake may pass for TLS data
    m_socket.setSslConfiguration(tlsConfiguration());
    m_socket.startClientEncryption();
    const Waited waited = waitFor([this] { return m_socket.isEncrypted(); },
                                  [this](int ms) { return m_socket.waitForEncrypted(ms); },
                                  QDeadlineTimer(m_timeout));
    if (waited != Waited::Done)
        fail(waited);
}

// The trust configuration and the session this process last had with the same server, so a
// later connection resumes it instead of a full handshake.
QSslConfiguration SecureSocket::tlsConfiguration() {
    m_trustVerdict.reset();
    m_socket.ignoreSslErrors(QList<QSslError>()); // nothing ignored from an earlier server
    QSslConfiguration configuration = TrustStore::ClientConfiguration();
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    configuration.setSessionTicket(TlsSessions::Take(m_peer));
    return configuration;
}

void SecureSocket::Connect(const QString& host, int port, const QString& localHost, int localPort) {
    m_socket.abort();
    m_peer = host + u':' + QString::number(port);
    setState(Connecting);
    if (viaProxy()) {
        m_socket.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, m_proxyHost,
                                        quint16(m_proxyPort), m_proxyUser, m_proxyPassword));
    } else {
        m_socket.setProxy(QNetworkProxy::NoProxy);
    }
    if ((!localHost.isEmpty() || localPort != 0) &&
        !m_socket.bind(localHost.isEmpty() ? QHostAddress(QHostAddress::Any)
                                           : QHostAddress(localHost),
                       quint16(localPort))) {
        fail();
        return;
    }
    const bool tls = m_mode == TlsFromStart;
    if (tls) {
        m_peer = host + u':' + QString::number(port);
        m_socket.setSslConfiguration(tlsConfiguration());
        m_socket.connectToHostEncrypted(host, quint16(port));
    } else {
        m_socket.connectToHost(host, quint16(port));
    }
    const Waited waited = waitFor(
        [this, tls] {
            return tls ? m_socket.isEncrypted()
                       : m_socket.state() == QAbstractSocket::ConnectedState;
        },
        [this, tls](int ms) {
            return tls ? m_socket.waitForEncrypted(ms) : m_socket.waitForConnected(ms);
        },
        QDeadlineTimer(m_timeout));
    if (waited != Waited::Done) {
        fail(waited);
        return;
    }
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    setState(Connected);
}

bool SecureSocket::Receive(QByteArray& data) {
    return Receive(data, QDeadlineTimer(m_timeout));
}

bool SecureSocket::Receive(QByteArray& data, QDeadlineTimer deadline) {
    if (m_state != Connected) {
        Q_EMIT Error(10057, QString());
        return false;
    }
    const Waited waited =
        waitFor([this] { return m_socket.bytesAvailable() > 0; },
                [this](int ms) { return m_socket.waitForReadyRead(ms); }, deadline);
    if (waited != Waited::Done) {
        fail(waited);
        return false;
    }
    data = m_socket.read(ReadLimit);
    return true;
}

// One look for late bytes: a server that never stops sending cannot keep the client here.
void SecureSocket::Discard() {
    if (m_state != Connected)
        return;
    m_socket.readAll();
    if (m_socket.waitForReadyRead(0))
        m_socket.readAll();
}

bool SecureSocket::Send(const QByteArray& data) {
    if (m_state != Connected) {
        Q_EMIT Error(10057, QString());
        return false;
    }
    if (m_socket.write(data) != data.size()) {
        fail();
        return false;
    }
    const Waited waited = waitFor([this] { return m_socket.bytesToWrite() == 0; },
                                  [this](int ms) { return m_socket.waitForBytesWritten(ms); },
                                  QDeadlineTimer(m_timeout));
    if (waited != Waited::Done) {
        fail(waited);
        return false;
    }
    return true;
}

void SecureSocket::Close() {
    if (m_socket.isEncrypted())
        TlsSessions::Keep(m_peer, m_socket.sslConfiguration().sessionTicket());
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        setState(Closing);
        m_socket.disconnectFromHost();
        waitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                [this](int ms) { return m_socket.waitForDisconnected(ms); }, QDeadlineTimer(1000));
        m_socket.abort();
    }
    setState(Closed);
}

} // namespace Platform
