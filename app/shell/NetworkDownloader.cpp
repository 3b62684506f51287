#include "app/shell/NetworkDownloader.h"

#include "platform/securesocket/TrustStore.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <chrono>
#include <utility>

namespace Tavrel {

namespace {

// One download, read as it comes and dropped at the first byte over the limit or at the
// time-out: an endless reply costs neither memory nor the rest of the time-out. It answers
// once and then lets the reply go.
class Transfer : public QObject {
public:
    Transfer(QNetworkReply* reply, int timeoutSeconds, qint64 maxBytes, Downloader::Answer done)
        : QObject(reply), reply_(reply), maxBytes_(maxBytes), done_(std::move(done)) {
        reply->setReadBufferSize(maxBytes + 1);
        connect(reply, &QNetworkReply::readyRead, this, &Transfer::Read);
        connect(reply, &QNetworkReply::finished, this, &Transfer::Finish);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { Answer(std::nullopt); });
        timer_.start(std::chrono::seconds(timeoutSeconds));
    }

private:
    void Read() {
        body_ += reply_->read(maxBytes_ + 1 - body_.size());
        if (body_.size() > maxBytes_)
            Answer(std::nullopt);
    }

    void Finish() {
        if (reply_->error() != QNetworkReply::NoError) {
            Answer(std::nullopt);
            return;
        }
        Read();
        Answer(QString::fromUtf8(body_));
    }

    void Answer(const std::optional<QString>& content) {
        if (!done_)
            return;
        const Downloader::Answer done = std::exchange(done_, {});
        timer_.stop();
        reply_->disconnect(this);
        // Deleted, not aborted: an abort would meet the network thread's own end of the reply.
        QMetaObject::invokeMethod(
            reply_, [reply = reply_] { delete reply; }, Qt::QueuedConnection);
        done(content);
    }

    QNetworkReply* reply_;
    qint64 maxBytes_;
    Downloader::Answer done_;
    QByteArray body_;
    QTimer timer_;
};

} // namespace

NetworkDownloader::~NetworkDownloader() {
    // Downloads still running end here without an answer: their askers may be gone too.
    for (QNetworkReply* reply : net_.findChildren<QNetworkReply*>()) {
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
    }
}

void NetworkDownloader::Download(const QUrl& address, int timeoutSeconds, qint64 maxBytes,
                                 Answer done) {
    QNetworkRequest request(address);
    request.setSslConfiguration(Platform::TrustStore::ClientConfiguration());
    QNetworkReply* reply = net_.get(request);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply](const QList<QSslError>& errors) { AcceptKnownAnchor(reply, errors); });
    new Transfer(reply, timeoutSeconds, maxBytes, std::move(done));
}

// A chain Qt cannot anchor may still lead to a certificate the trust store knows; a wrong host
// name or date still fails.
void NetworkDownloader::AcceptKnownAnchor(QNetworkReply* reply, const QList<QSslError>& errors) {
    const QList<QSslError> anchor = Platform::TrustStore::AnchorErrors(errors);
    if (!anchor.isEmpty() &&
        Platform::TrustStore::Verify(reply->sslConfiguration().peerCertificateChain()).isEmpty())
        reply->ignoreSslErrors(anchor);
}

} // namespace Tavrel
