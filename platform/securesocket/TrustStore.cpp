#include "platform/securesocket/TrustStore.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSslCertificate>

namespace Platform {

QSslConfiguration TrustStore::ClientConfiguration() {
    static QMutex mutex;
    static QString loadedFile;
    static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();

    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    QMutexLocker lock(&mutex);
    if (file != loadedFile) {
        loadedFile = file;
        configuration = QSslConfiguration::defaultConfiguration();
        if (!file.isEmpty()) {
            // The system store lists many certificates twice; each one costs every handshake.
            const QList<QSslCertificate> all = QSslConfiguration::systemCaCertificates() +
                                               QSslCertificate::fromPath(file, QSsl::Pem);
            configuration.setCaCertificates(QSet<QSslCertificate>(all.begin(), all.end()).values());
        }
    }
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

} // namespace Platform
