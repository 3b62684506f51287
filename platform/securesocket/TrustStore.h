#pragma once

#include <QSslConfiguration>

namespace Platform {

// The TLS client configuration: the system's trusted certificates plus those in the file named
// by SSL_CERT_FILE, read once per file name. Without SSL_CERT_FILE Qt looks system roots up on
// demand; with it every handshake loads the whole list, as Qt cannot add certificates and keep
// that lookup.
class TrustStore {
public:
    static QSslConfiguration ClientConfiguration();
};

} // namespace Platform
