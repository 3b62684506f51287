#include "platform/securesocket/TrustStore.h"

#include <QFile>
#include <QMutex>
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
        if (!file.isEmpty())
            configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                            QSslCertificate::fromPath(file, QSsl::Pem));
    }
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

} // namespace Platform
