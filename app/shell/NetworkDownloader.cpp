#include "app/shell/NetworkDownloader.h"

#include "platform/securesocket/TrustStore.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace Tavrel {

QString NetworkDownloader::Download(const QUrl& address, int timeoutSeconds, qint64 maxBytes) {
    QNetworkRequest request(address);
    request.setSslConfiguration(Platform::TrustStore::ClientConfiguration());
    std::unique_ptr<QNetworkReply> reply(net_.get(request));
    // Read as it comes and dropped at the first byte over the limit: an endless reply costs
    // neither memory nor the rest of the time-out.
    reply->setReadBufferSize(maxBytes + 1);
    QByteArray body;
    bool tooLong = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A chain Qt cannot anchor may still lead to a certificate the trust store knows; a wrong
    // host name or date still fails.
    QNetworkReply* pending = reply.get();
    QObject::connect(pending, &QNetworkReply::readyRead, [&body, &tooLong, pending, maxBytes] {
        body += pending->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes && !tooLong) {
            tooLong = true;
            pending->abort();
        }
    });
    QObject::connect(pending, &QNetworkReply::sslErrors, [pending](const QList<QSslError>& errors) {
        const QList<QSslError> anchor = Platform::TrustStore::AnchorErrors(errors);
        if (!anchor.isEmpty() &&
            Platform::TrustStore::Verify(pending->sslConfiguration().peerCertificateChain())
                .isEmpty())
            pending->ignoreSslErrors(anchor);
    });
    timer.start(timeoutSeconds * 1000);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->isFinished()) {
        reply->abort();
        return {};
    }
    if (tooLong || reply->error() != QNetworkReply::NoError)
        return {};
    body += reply->read(maxBytes + 1 - body.size());
    if (body.size() > maxBytes)
        return {};
    return QString::fromUtf8(body);
}

} // namespace Tavrel
