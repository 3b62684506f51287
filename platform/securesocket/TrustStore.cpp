/*
 * Checks a certificate chain received through Qt against OpenSSL's default trust, or the files
 * that SSL_CERT_FILE and SSL_CERT_DIR name. Verify converts each certificate through DER and gets
 * the store from EnvironmentStore. It returns an empty string when the chain is trusted, else
 * VerifyReason's text. The other functions give a verifying client configuration and pick out the
 * errors that concern the trust anchor.
 */
#include "platform/securesocket/TrustStore.h"

#include "platform/securesocket/VerifyReason.h"

#include <QMutex>
#include <QMutexLocker>

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace Platform {

namespace {

struct Free {
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

// d2i_X509 gives null on bad DER, which callers treat as untrusted.
Owned<X509> fromQt(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    const auto* data = reinterpret_cast<const unsigned char*>(der.constData());
    return Owned<X509>(d2i_X509(nullptr, &data, long(der.size())));
}

// OpenSSL's own defaults: SSL_CERT_FILE or the default file, SSL_CERT_DIR or the default
// folder. Rebuilt only when either variable changes.
class EnvironmentStore {
public:
    std::shared_ptr<X509_STORE> current() {
        const QByteArray file = qgetenv("SSL_CERT_FILE");
        const QByteArray dir = qgetenv("SSL_CERT_DIR");
        QMutexLocker lock(&m_mutex);
        if (!m_store || file != m_file || dir != m_dir) {
            m_file = file;
            m_dir = dir;
            // The store is shared, so a Verify still holding the old one keeps it valid while a
            // new one replaces it.
            m_store.reset(X509_STORE_new(), X509_STORE_free);
            if (m_store)
                X509_STORE_set_default_paths(m_store.get());
            ERR_clear_error(); // a variable naming nothing only trusts less
        }
        return m_store;
    }

private:
    QMutex m_mutex;
    QByteArray m_file;
    QByteArray m_dir;
    std::shared_ptr<X509_STORE> m_store;
};

} // namespace

// Qt's defaults, with peer verification forced on whatever they said.
QSslConfiguration TrustStore::ClientConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

QString TrustStore::Verify(const QList<QSslCertificate>& chain) {
    // Built on first use and kept for the process.
    static EnvironmentStore environment;
    const QString untrusted = VerifyReason(X509_V_ERR_CERT_UNTRUSTED);
    if (chain.isEmpty())
        return untrusted;
    const std::shared_ptr<X509_STORE> store = environment.current();
    Owned<X509> leaf = fromQt(chain.first());
    Owned<STACK_OF(X509)> rest(sk_X509_new_null());
    Owned<X509_STORE_CTX> context(X509_STORE_CTX_new());
    if (!store || !leaf || !rest || !context)
        return untrusted;
    // The first certificate is the leaf; the rest are passed only as untrusted intermediates,
    // never as anchors.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        Owned<X509> certificate = fromQt(chain.at(i));
        if (!certificate || !sk_X509_push(rest.get(), certificate.get()))
            return untrusted;
        // The stack owns the certificate once the push succeeded; if the push failed, Owned still
        // frees it.
        certificate.release();
    }
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), rest.get()) != 1 ||
        X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) != 1)
        return untrusted;
    // A failure whose error reads X509_V_OK is still reported as untrusted, so a refused chain
    // never yields an empty reason.
    const bool verified = X509_verify_cert(context.get()) == 1;
    const int error = X509_STORE_CTX_get_error(context.get());
    ERR_clear_error();
    return verified ? QString()
                    : VerifyReason(error == X509_V_OK ? X509_V_ERR_CERT_UNTRUSTED : error);
}

// Only errors about the chain not reaching a trusted root count; any other, such as expiry or a
// host name mismatch, does not.
bool TrustStore::IsAnchorError(QSslError::SslError error) {
    switch (error) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return true;
    default:
        return false;
    }
}

QList<QSslError> TrustStore::AnchorErrors(const QList<QSslError>& errors) {
    QList<QSslError> anchor;
    for (const QSslError& error : errors)
        if (IsAnchorError(error.error()))
            anchor << error;
    return anchor;
}

} // namespace Platform
