#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

using SSL = struct ssl_st;

namespace Platform {

// The process's one TLS client set-up: trust (OpenSSL's default file and folder, or the ones
// SSL_CERT_FILE and SSL_CERT_DIR name, plus the system's folder) read once, and the sessions
// this process last had with each server (host:port), so a later connection to the same server
// resumes instead of a full handshake. A session is only offered to the server it was made
// with, whose certificate was verified then. Set up again, sessions dropped, when either
// variable changes.
class TlsContext {
public:
    // A connection for host (name or address literal, checked against the certificate) on the
    // socket descriptor fd, with the kept session for peer when there is one; null when OpenSSL
    // cannot make one. peer must outlive the connection: later sessions are kept under it.
    static SSL* NewConnection(const QString& host, const QString& peer, int fd);
    // Why the handshake of ssl failed: the certificate check's reason when it refused, else
    // OpenSSL's own.
    static QString FailureReason(SSL* ssl);
};

} // namespace Platform
