/*
 * Runs a blocking client connection on a non-blocking socket. Connect resolves and connects over
 * TCP (to the proxy when one is set), runs the SOCKS5 exchange, then the TLS handshake when the
 * mode asks for TLS from the start. Send and Receive move bytes through OpenSSL once m_ssl is set,
 * else straight through the socket. Every wait goes through wait, which polls the socket together
 * with an optional WaitCut descriptor against one deadline. Any failure goes through fail, which
 * releases the socket and TLS object, emits Error and sets the state to Closed; each step returns
 * false and its caller stops there.
 */
#include "platform/securesocket/SecureSocket.h"

#include "platform/securesocket/TlsContext.h"
#include "platform/securesocket/WaitCut.h"

#include <QtEndian>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <array>
#include <cerrno>
#include <csignal>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {

// Each listed errno maps to one number, some sharing one: ECONNRESET and EPIPE both give 10054.
// Any errno not listed gives 11100.
int errnoNumber(int error) {
    switch (error) {
    case ECONNREFUSED:
        return 10061;
    case ECONNRESET:
    case EPIPE:
        return 10054;
    case ECONNABORTED:
        return 10053;
    case ETIMEDOUT:
        return 10060;
    case ENETUNREACH:
        return 10051;
    case ENETDOWN:
        return 10050;
    case EHOSTUNREACH:
        return 10065;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
        return 10049;
    case EACCES:
    case EPERM:
        return 10013;
    case ENOBUFS:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
        return 10055;
    default:
        return 11100;
    }
}

// The reply codes of a SOCKS5 server that refused a connect request.
int socksNumber(int reply) {
    // Replies 2 to 8 each get their own number; any other reply, 1 included, gives 12031, the
    // number also used when the proxy cannot be found or hangs up.
    switch (reply) {
    case 2:
        return 12032;
    case 3:
        return 12033;
    case 4:
        return 12034;
    case 5:
        return 12035;
    case 6:
        return 12036;
    case 7:
        return 12037;
    case 8:
        return 12038;
    default:
        return 12031;
    }
}

// Lets a unique_ptr free a getaddrinfo list on every way out of openTcp.
struct FreeAddresses {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

} // namespace

SecureSocket::SecureSocket(QObject* parent) : QObject(parent) {
    // A server that hangs up during a TLS write must fail the write, not end the program.
    static const bool ignored = [] {
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    Q_UNUSED(ignored);
}

SecureSocket::~SecureSocket() {
    release();
}

void SecureSocket::setState(int state) {
    // State is emitted only on a real change, so setting Closed twice reports it once.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT State();
}

void SecureSocket::release() {
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Clears the thread's OpenSSL error queue so an old error cannot show up in a later
    // SSL_get_error.
    ERR_clear_error();
}

void SecureSocket::fail(int number, const QString& description) {
    // The socket is gone before Error is emitted, and the state becomes Closed only after it.
    release();
    Q_EMIT Error(number, description);
    setState(Closed);
}

void SecureSocket::failErrno(int error) {
    fail(errnoNumber(error));
}

// A wait that did not end ready ran out of time, its own or the cut's.
void SecureSocket::failWait(Waited waited) {
    // The socket's own deadline gives 10060; only a cut sets m_wasCut and names the grace time in
    // the description.
    if (waited != Waited::Cut)
        return fail(10060);
    m_wasCut = true;
    fail(11103, QStringLiteral("no answer within %1 s after the send was stopped")
                    .arg(m_cut->GraceSeconds()));
}

SecureSocket::Waited SecureSocket::wait(short events, QDeadlineTimer deadline) {
    const qint64 started = QDeadlineTimer::current().deadline();
    const int cutFd = m_cut ? m_cut->Descriptor() : -1;
    pollfd descriptors[] = {{m_fd, events, 0}, {cutFd, POLLIN, 0}};
    for (;;) {
        // A peer that trickles bytes keeps the descriptor ready: the deadline still ends the
        // wait.
        const WaitCut::Reading cut =
            m_cut ? m_cut->Read(started, deadline) : WaitCut::Reading{false, deadline};
        const QDeadlineTimer limit = cut.limit;
        // The cut can bring the limit before the caller's deadline; when that earlier limit runs
        // out it is a cut, when the two are equal it is the plain time-out.
        if (limit.hasExpired())
            return limit < deadline ? Waited::Cut : Waited::TimedOut;
        // Once cut, the cut's descriptor stays readable: only the socket is watched then.
        const nfds_t count = cutFd >= 0 && !cut.cut ? 2 : 1;
        // For a deadline that never expires remainingTime() is -1, which makes poll wait with no
        // limit. Zero ready, EINTR or a ready cut descriptor alone all loop back so the cut and
        // the deadline are checked again.
        const int ready = ::poll(descriptors, count, int(limit.remainingTime()));
        if (ready > 0 && descriptors[0].revents != 0)
            return Waited::Ready;
        if (ready < 0 && errno != EINTR)
            return Waited::Ready; // the next call on the descriptor names the failure
    }
}

bool SecureSocket::openTcp(const QString& host, int port, const QString& localHost, int localPort,
                           QDeadlineTimer deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The port goes in as decimal text; with AF_UNSPEC the resolver can give IPv4 and IPv6
    // addresses, which are tried in the order it gives them. This lookup blocks and does not watch
    // the deadline.
    const int lookup = ::getaddrinfo(host.toUtf8().constData(),
                                     QByteArray::number(port).constData(), &hints, &found);
    std::unique_ptr<addrinfo, FreeAddresses> addresses(found);
    if (lookup != 0 || !found) {
        if (viaProxy())
            fail(12031, QStringLiteral("proxy server %1 not found").arg(m_proxyHost));
        else
            fail(lookup == EAI_AGAIN ? 11002 : 11001);
        return false;
    }
    int lastError = ECONNREFUSED;
    for (const addrinfo* address = found; address; address = address->ai_next) {
        m_fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address->ai_protocol);
        if (m_fd < 0) {
            lastError = errno;
            continue;
        }
        // A local address is bound only when a local host or port is asked for. AI_NUMERICHOST
        // means the local host must be an address literal; an empty one with AI_PASSIVE gives the
        // any-address, and local port 0 lets the system pick.
        if (!localHost.isEmpty() || localPort != 0) {
            addrinfo localHints{};
            localHints.ai_family = address->ai_family;
            localHints.ai_socktype = SOCK_STREAM;
            localHints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
            addrinfo* local = nullptr;
            const QByteArray name = localHost.toUtf8();
            const int localLookup =
                ::getaddrinfo(name.isEmpty() ? nullptr : name.constData(),
                              QByteArray::number(localPort).constData(), &localHints, &local);
            std::unique_ptr<addrinfo, FreeAddresses> locals(local);
            const int reuse = 1;
            ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
            if (localLookup != 0 || !local) {
                // A bad local address or a failed bind ends the whole Connect rather than moving
                // on to the next remote address.
                fail(10049);
                return false;
            }
            if (::bind(m_fd, local->ai_addr, local->ai_addrlen) != 0) {
                failErrno(errno);
                return false;
            }
        }
        int error = 0;
        // On a non-blocking socket connect usually answers EINPROGRESS; the socket turns writable
        // once the attempt is over, and SO_ERROR then gives its result. The one deadline covers
        // every address, so a slow first address can use all of it.
        if (::connect(m_fd, address->ai_addr, address->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                const Waited waited = wait(POLLOUT, deadline);
                if (waited != Waited::Ready) {
                    failWait(waited);
                    return false;
                }
                socklen_t length = sizeof error;
                if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
        if (error == 0) {
            const int on = 1;
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return true;
        }
        // This address failed: its socket is closed and the next address is tried; the last error
        // is reported when none is left.
        lastError = error;
        ::close(m_fd);
        m_fd = -1;
    }
    failErrno(lastError);
    return false;
}

bool SecureSocket::sendRaw(const char* data, qsizetype size, QDeadlineTimer deadline) {
    while (size > 0) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE for this send. A partial send
        // moves on by the bytes sent, and EAGAIN means the send buffer is full, so the loop waits
        // for room.
        const ssize_t sent = ::send(m_fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= sent;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failErrno(errno);
            return false;
        }
        const Waited waited = wait(POLLOUT, deadline);
        if (waited != Waited::Ready) {
            failWait(waited);
            return false;
        }
    }
    return true;
}

// Exactly size bytes of the proxy's answer.
bool SecureSocket::receiveRaw(char* data, qsizetype size, QDeadlineTimer deadline) {
    while (size > 0) {
        const Waited waited = wait(POLLIN, deadline);
        if (waited != Waited::Ready) {
            failWait(waited);
            return false;
        }
        const ssize_t got = ::recv(m_fd, data, size_t(size), 0);
        // Zero bytes means the proxy has closed its end of the connection.
        if (got == 0) {
            fail(12031); // the proxy closed the connection
            return false;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            failErrno(errno);
            return false;
        }
        data += got;
        size -= got;
    }
    return true;
}

// The SOCKS5 exchange on the open connection to the proxy: user and password logon when a
// user is set, then a connect request for host, which the proxy resolves.
bool SecureSocket::throughProxy(const QString& host, int port, QDeadlineTimer deadline) {
    const bool logon = !m_proxyUser.isEmpty();
    // SOCKS version 5 offering one method: 2 for user and password, 0 for none. The proxy must
    // answer with version 5 and that same method.
    const std::array<char, 3> greeting{5, 1, char(logon ? 2 : 0)};
    std::array<char, 2> choice{};
    if (!sendRaw(greeting.data(), greeting.size(), deadline) ||
        !receiveRaw(choice.data(), choice.size(), deadline))
        return false;
    if (choice[0] != 5 || choice[1] != greeting[2]) {
        // The answer {5, 0xFF} means the proxy accepts neither method: 12039 when a logon was
        // offered, 12031 when not. Any other mismatch gives 11101.
        fail(choice[0] == 5 && quint8(choice[1]) == 0xFF ? (logon ? 12039 : 12031) : 11101);
        return false;
    }
    if (logon) {
        // Each length travels in one byte, so user and password are cut to their first 255 bytes
        // of UTF-8.
        const QByteArray user = m_proxyUser.toUtf8().left(255);
        const QByteArray password = m_proxyPassword.toUtf8().left(255);
        QByteArray request;
        request += char(1);
        request += char(user.size());
        request += user;
        request += char(password.size());
        request += password;
        std::array<char, 2> verdict{};
        if (!sendRaw(request.constData(), request.size(), deadline) ||
            !receiveRaw(verdict.data(), verdict.size(), deadline))
            return false;
        // Only the status byte is checked; 0 means the proxy accepted the logon.
        if (verdict[1] != 0) {
            fail(12039);
            return false;
        }
    }
    QByteArray request("\x05\x01\x00", 3);
    const QByteArray hostText = host.toUtf8();
    std::array<char, 16> literal{};
    if (inet_pton(AF_INET, hostText.constData(), literal.data()) == 1) {
        request += char(1);
        request += QByteArray(literal.data(), 4);
    } else if (inet_pton(AF_INET6, hostText.constData(), literal.data()) == 1) {
        request += char(4);
        request += QByteArray(literal.data(), 16);
    } else {
        const QByteArray name = host.toUtf8();
        if (name.size() > 255) {
            fail(12034);
            return false;
        }
        request += char(3);
        request += char(name.size());
        request += name;
    }
    const quint16 networkPort = qToBigEndian(quint16(port));
    request += QByteArray(reinterpret_cast<const char*>(&networkPort), 2);
    std::array<char, 4> head{};
    if (!sendRaw(request.constData(), request.size(), deadline) ||
        !receiveRaw(head.data(), head.size(), deadline))
        return false;
    if (head[0] != 5) {
        fail(11101);
        return false;
    }
    if (head[1] != 0) {
        fail(socksNumber(head[1]));
        return false;
    }
    // The bound address that closes the answer is of no use here.
    qsizetype rest = 0;
    char length = 0;
    // The reply head is version, reply, reserved and address type; after it come the bound address
    // and a two-byte port. For a name, a length byte comes first, so at most 255 + 2 = 257 bytes
    // remain, which bound holds.
    if (head[3] == 1)
        rest = 4 + 2;
    else if (head[3] == 4)
        rest = 16 + 2;
    else if (head[3] == 3 && receiveRaw(&length, 1, deadline))
        rest = quint8(length) + 2;
    else {
        // When reading the length byte failed, receiveRaw has already failed the socket and m_fd
        // is -1, so no second Error goes out; only an unknown address type reaches fail here.
        if (m_fd >= 0)
            fail(11101);
        return false;
    }
    std::array<char, 258> bound{};
    return receiveRaw(bound.data(), rest, deadline);
}

bool SecureSocket::waitTls(int result, QDeadlineTimer deadline) {
    // Must run straight after the SSL call that gave result, before anything else changes errno or
    // the error queue. WANT_READ and WANT_WRITE become the event to poll for; a clean close, or a
    // system error with errno 0 or ECONNRESET, gives 10054, other system errors their mapped
    // number, and everything else 12020.
    const int error = SSL_get_error(m_ssl, result);
    short events = 0;
    if (error == SSL_ERROR_WANT_READ)
        events = POLLIN;
    else if (error == SSL_ERROR_WANT_WRITE)
        events = POLLOUT;
    else {
        fail(error == SSL_ERROR_ZERO_RETURN ||
                     (error == SSL_ERROR_SYSCALL && (errno == 0 || errno == ECONNRESET))
                 ? 10054
             : error == SSL_ERROR_SYSCALL ? errnoNumber(errno)
                                          : 12020);
        return false;
    }
    const Waited waited = wait(events, deadline);
    if (waited != Waited::Ready) {
        failWait(waited);
        return false;
    }
    return true;
}

bool SecureSocket::handshake(const QString& host, QDeadlineTimer deadline) {
    m_ssl = TlsContext::NewConnection(host, m_peer, m_fd);
    if (!m_ssl) {
        // No TLS object could be made for this socket, so the handshake never starts.
        fail(12022);
        return false;
    }
    for (;;) {
        // Clearing before each SSL call means SSL_get_error sees only the errors of this call.
        ERR_clear_error();
        const int result = SSL_connect(m_ssl);
        if (result == 1)
            return true;
        const int error = SSL_get_error(m_ssl, result);
        // On a non-blocking socket the handshake stops whenever it must read or write more;
        // waitTls waits for that and the loop calls SSL_connect again.
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            if (!waitTls(result, deadline))
                return false;
            continue;
        }
        fail(12020, TlsContext::FailureReason(m_ssl));
        return false;
    }
}

void SecureSocket::SecurityMode(int mode) {
    m_mode = mode;
    // StartTlsNow upgrades a connected plain socket in place; otherwise the mode is only kept for
    // the next Connect. No result is returned, so a failed handshake shows only through Error and
    // the Closed state.
    if (mode != StartTlsNow || m_state != Connected || m_ssl)
        return;
    handshake(m_host, QDeadlineTimer(m_timeout));
}

void SecureSocket::Connect(const QString& host, int port, const QString& localHost, int localPort) {
    // Any earlier connection is dropped without Error or State being emitted.
    release();
    m_wasCut = false;
    m_peer = host + u':' + QString::number(port);
    m_host = host;
    m_remotePort = 0;
    setState(Connecting);
    // One deadline covers connecting, the proxy exchange and the handshake together.
    const QDeadlineTimer deadline(m_timeout);
    const bool proxied = viaProxy();
    if (!openTcp(proxied ? m_proxyHost : host, proxied ? m_proxyPort : port, localHost, localPort,
                 deadline))
        return;
    if (proxied && !throughProxy(host, port, deadline))
        return;
    if (m_mode == TlsFromStart && !handshake(host, deadline))
        return;
    // The remote port is set only after every step has succeeded; after a failure it stays 0.
    m_remotePort = port;
    setState(Connected);
}

QString SecureSocket::LocalAddress() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    std::array<char, NI_MAXHOST> text{};
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, text.data(),
                      socklen_t(text.size()), nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    const QString literal = QString::fromLatin1(text.data());
    // An IPv4 connection on a dual-stack socket names its address the IPv4 way.
    return literal.startsWith(u"::ffff:") && literal.count(u'.') == 3 ? literal.mid(7) : literal;
}

// Gives the bytes read, 0 when nothing is there yet, with waitFor set to the event to wait for, or
// -1 after fail.
qsizetype SecureSocket::readSome(char* data, qsizetype size, short& waitFor) {
    waitFor = POLLIN;
    if (m_ssl) {
        qsizetype total = 0;
        while (total < size) {
            ERR_clear_error();
            // SSL_read takes an int length, so each call asks for at most 2^30 bytes.
            const int got =
                SSL_read(m_ssl, data + total, int(qMin<qsizetype>(size - total, 1 << 30)));
            if (got > 0) {
                total += got;
                // Bytes OpenSSL has already decrypted would not make the socket readable, so they
                // are read now rather than waited for.
                if (!SSL_has_pending(m_ssl))
                    break; // the rest, if any, is awaited like any read
                continue;
            }
            // Part of a record is no data yet: its rest comes through the socket as any read.
            const int error = SSL_get_error(m_ssl, got);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                waitFor = error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
                break;
            }
            if (total > 0)
                break; // the failure shows on the next read
            // Only errors other than WANT_READ and WANT_WRITE get here, so waitTls fails the
            // socket with their number and never waits.
            waitTls(got, QDeadlineTimer(0));
            return -1;
        }
        return total;
    }
    for (;;) {
        const ssize_t got = ::recv(m_fd, data, size_t(size), 0);
        if (got > 0)
            return got;
        if (got == 0) {
            // A plain recv of zero bytes means the server has closed the connection.
            fail(10054);
            return -1;
        }
        if (errno == EINTR)
            continue;
        // No bytes yet: the caller waits for the socket and reads again.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        failErrno(errno);
        return -1;
    }
}

bool SecureSocket::Receive(QByteArray& data) {
    return Receive(data, QDeadlineTimer(m_timeout));
}

// The socket is awaited first unless TLS holds bytes already read: a reply is seldom there the
// moment its command went out, and a read that finds nothing costs a call. The deadline holds
// for the whole call however the bytes come.
bool SecureSocket::Receive(QByteArray& data, QDeadlineTimer deadline) {
    // The error is reported without releasing anything or changing the state.
    if (m_state != Connected) {
        Q_EMIT Error(10057, QString());
        return false;
    }
    // One call returns at most 64 KiB, cut down to the bytes actually read.
    QByteArray received(64 * 1024, Qt::Uninitialized);
    short waitFor = POLLIN;
    // Only the first pass may skip the wait; each later one waits for the event readSome asked
    // for, which is POLLOUT when OpenSSL must write before it can read.
    for (bool waitFirst = !buffered();; waitFirst = true) {
        if (waitFirst) {
            const Waited waited = wait(waitFor, deadline);
            if (waited != Waited::Ready) {
                failWait(waited);
                return false;
            }
        }
        const qsizetype got = readSome(received.data(), received.size(), waitFor);
        if (got < 0)
            return false;
        if (got > 0) {
            received.truncate(got);
            data = received;
            return true;
        }
    }
}

// One look for late bytes, read only when there are some: a server that never stops sending
// cannot keep the client here.
void SecureSocket::Discard() {
    if (m_state != Connected)
        return;
    pollfd descriptor{m_fd, POLLIN, 0};
    // Reads only when TLS holds decrypted bytes or the socket is readable right now; a failure in
    // readSome still closes the socket through fail.
    if (!buffered() && ::poll(&descriptor, 1, 0) <= 0)
        return;
    std::array<char, 16 * 1024> dropped{};
    short waitFor = POLLIN;
    readSome(dropped.data(), dropped.size(), waitFor);
}

bool SecureSocket::buffered() const {
    return m_ssl && SSL_has_pending(m_ssl);
}

bool SecureSocket::Send(const QByteArray& data) {
    if (m_state != Connected) {
        Q_EMIT Error(10057, QString());
        return false;
    }
    // One deadline covers the whole send, however many writes it takes.
    const QDeadlineTimer deadline(m_timeout);
    if (!m_ssl)
        return sendRaw(data.constData(), data.size(), deadline);
    qsizetype offset = 0;
    while (offset < data.size()) {
        ERR_clear_error();
        // After WANT_READ or WANT_WRITE the retry passes the same pointer and length, as OpenSSL
        // requires, because offset moves only after bytes were written.
        const int sent = SSL_write(m_ssl, data.constData() + offset,
                                   int(qMin<qsizetype>(data.size() - offset, 1 << 30)));
        if (sent > 0) {
            offset += sent;
            continue;
        }
        if (!waitTls(sent, deadline))
            return false;
    }
    return true;
}

void SecureSocket::Close() {
    if (m_fd >= 0) {
        // Closing is reported only when there was a socket; Close on a closed socket emits
        // nothing, since the state is already Closed.
        setState(Closing);
        if (m_ssl) {
            ERR_clear_error();
            SSL_shutdown(m_ssl); // says goodbye; the server's answer is not awaited
        }
        release();
    }
    setState(Closed);
}

} // namespace Platform
