#include "app/shell/NetworkDownloader.h"

#include "platform/securesocket/TrustStore.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace Tavrel {

QString NetworkDownloader::Download(const QUrl& address, int timeoutSeconds) {
    QNetworkRequest request(address);
    request.setSslConfiguration(Platform::TrustStore::ClientConfiguration());
    std::unique_ptr<QNetworkReply> reply(net_.get(request));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutSeconds * 1000);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->isFinished()) {
        reply->abort();
        return {};
    }
    if (reply->error() != QNetworkReply::NoError)
        return {};
    return QString::fromUtf8(reply->readAll());
}

} // namespace Tavrel
