#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

namespace Platform {

// Which servers a TLS client trusts. Qt checks a server against the system's roots, looked up
// on demand, which costs a connection next to nothing. A chain that fails there is checked once
// more against the certificates OpenSSL reads from SSL_CERT_FILE (in place of the default file)
// and SSL_CERT_DIR (folders looked up on demand), as every OpenSSL program does; that store is
// built once per process and set of those two values, never per connection.
class TrustStore {
public:
    static QSslConfiguration ClientConfiguration();
    // Empty when chain (the server's, its own certificate first) leads to a certificate trusted
    // there and every certificate on the way is in date; else why not. The host name is not
    // looked at here.
    static QString Verify(const QList<QSslCertificate>& chain);
    // Of a handshake's errors, those that only say the chain led to no root Qt knows: the ones
    // a chain that Verify accepts may ignore.
    static QList<QSslError> AnchorErrors(const QList<QSslError>& errors);
    static bool IsAnchorError(QSslError::SslError error);
};

} // namespace Platform
