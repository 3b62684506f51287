#pragma once

#include <QSslConfiguration>

namespace Platform {

// The TLS client configuration: the system's trusted certificates plus those in the file named
// by SSL_CERT_FILE, read once per file name.
class TrustStore {
public:
    static QSslConfiguration ClientConfiguration();
};

} // namespace Platform
