/*
 * Keeps one OpenSSL client context for the whole process behind Shared::mutex, plus the last
 * session each server (host:port) gave. NewConnection locks the mutex, gets the context (rebuilt
 * when SSL_CERT_FILE or SSL_CERT_DIR changed), sets the certificate name or address check and the
 * server name, and offers the session kept for peer. During the handshake, OpenSSL's new-session
 * callback stores the server's session under the peer string attached to the connection.
 * FailureReason turns a failed handshake into text.
 */
#include "platform/securesocket/TlsContext.h"

#include "platform/securesocket/VerifyReason.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <unordered_map>

#include <arpa/inet.h>

namespace Platform {

namespace {

struct FreeSession {
    void operator()(SSL_SESSION* session) const { SSL_SESSION_free(session); }
};
using Session = std::unique_ptr<SSL_SESSION, FreeSession>;

// State shared by every connection; every member is used with Shared::mutex held.
class Shared {
public:
    ~Shared() {
        m_sessions.clear();
        SSL_CTX_free(m_ctx);
    }

    // The context for the current trust variables, made when first needed or when they changed.
    SSL_CTX* context() {
        const QByteArray file = qgetenv("SSL_CERT_FILE");
        const QByteArray dir = qgetenv("SSL_CERT_DIR");
        if (m_ctx && file == m_file && dir == m_dir)
            return m_ctx;
        // Sessions made under the old trust are dropped before the context goes, so none is
        // offered under the new trust.
        m_sessions.clear();
        SSL_CTX_free(m_ctx);
        m_file = file;
        m_dir = dir;
        m_ctx = SSL_CTX_new(TLS_client_method());
        if (!m_ctx)
            return nullptr;
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
        // A server that hangs up without a TLS goodbye has closed the connection, as in clear;
        // a cut reply is still caught by the reply's own end.
        SSL_CTX_set_options(m_ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
        SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_default_verify_paths(m_ctx);
        // Setting SSL_CERT_DIR replaces the default folder in the default paths, so the default
        // folder is added back here.
        if (!dir.isEmpty()) { // the system's roots stay trusted beside the named folders
            X509_LOOKUP* lookup =
                X509_STORE_add_lookup(SSL_CTX_get_cert_store(m_ctx), X509_LOOKUP_hash_dir());
            if (lookup)
                X509_LOOKUP_add_dir(lookup, X509_get_default_cert_dir(), X509_FILETYPE_PEM);
        }
        ERR_clear_error(); // a variable naming nothing only trusts less
        // Partial writes let SSL_write return after sending part of a buffer; a moving buffer lets
        // the retry pass a different pointer to the same bytes.
        SSL_CTX_set_mode(m_ctx, SSL_MODE_ENABLE_PARTIAL_WRITE |
                                    SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_AUTO_RETRY);
        SSL_CTX_set_read_ahead(m_ctx, 1); // a reply in one read, not header and body apart
        // With no internal store, the only place a session is kept is m_sessions, through keep.
        SSL_CTX_set_session_cache_mode(m_ctx,
                                       SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
        SSL_CTX_sess_set_new_cb(m_ctx, &Shared::keep);
        return m_ctx;
    }

    // A kept session is removed when taken, so it is offered once; the handshake's new session
    // replaces it through keep.
    Session take(const QString& peer) {
        auto found = m_sessions.find(peer);
        if (found == m_sessions.end())
            return {};
        Session session = std::move(found->second);
        m_sessions.erase(found);
        return session;
    }

    static QMutex mutex;
    static Shared& instance() {
        static Shared shared;
        return shared;
    }

private:
    // A session the server gave: kept for the next connection to the same server.
    static int keep(SSL* ssl, SSL_SESSION* session) {
        const auto* peer = static_cast<const QString*>(SSL_get_app_data(ssl));
        QMutexLocker lock(&mutex);
        // A session from a context that has since been replaced is refused; returning 0 leaves it
        // with OpenSSL, while 1 hands its reference to m_sessions.
        if (!peer || SSL_get_SSL_CTX(ssl) != instance().m_ctx)
            return 0;
        instance().m_sessions[*peer] = Session(session);
        return 1;
    }

    SSL_CTX* m_ctx = nullptr;
    QByteArray m_file;
    QByteArray m_dir;
    std::unordered_map<QString, Session> m_sessions;
};

QMutex Shared::mutex;

} // namespace

SSL* TlsContext::NewConnection(const QString& host, const QString& peer, int fd) {
    QMutexLocker lock(&Shared::mutex);
    SSL_CTX* ctx = Shared::instance().context();
    SSL* ssl = ctx ? SSL_new(ctx) : nullptr;
    if (!ssl)
        return nullptr;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // Wildcards cover only a whole label: "*.example.org" may match, "w*.example.org" never does.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const QByteArray name = host.toUtf8();
    unsigned char address[16];
    const bool literal = inet_pton(AF_INET, name.constData(), address) == 1 ||
                         inet_pton(AF_INET6, name.constData(), address) == 1;
    const bool named = literal ? X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) == 1
                               : X509_VERIFY_PARAM_set1_host(param, name.constData(), 0) == 1 &&
                                     SSL_set_tlsext_host_name(ssl, name.constData()) == 1;
    if (!named || SSL_set_fd(ssl, fd) != 1) {
        SSL_free(ssl);
        // Clears the queue so a later FailureReason does not report this failure's errors.
        ERR_clear_error();
        return nullptr;
    }
    // Only the pointer is kept, which is why peer must outlive the connection.
    SSL_set_app_data(ssl, &peer);
    // SSL_set_session takes its own reference, so the Session freeing its copy afterwards is
    // harmless.
    if (Session session = Shared::instance().take(peer))
        SSL_set_session(ssl, session.get());
    return ssl;
}

QString TlsContext::FailureReason(SSL* ssl) {
    // A null ssl counts as verified, so the reason then comes from the error queue. The last error
    // is read before the queue is cleared.
    const long verdict = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    if (verdict != X509_V_OK)
        return VerifyReason(int(verdict));
    if (error != 0)
        return QString::fromLatin1(ERR_reason_error_string(error));
    return QStringLiteral("TLS handshake failed");
}

} // namespace Platform
