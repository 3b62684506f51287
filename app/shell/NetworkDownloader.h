#pragma once

#include "app/shell/Downloader.h"

#include <QNetworkAccessManager>

class QNetworkReply;

namespace Tavrel {

// Downloads over the network with verified certificates. The reply's own signals and a timer
// drive each download, so the window goes on meanwhile.
class NetworkDownloader : public Downloader {
public:
    ~NetworkDownloader() override;

    void Download(const QUrl& address, int timeoutSeconds, qint64 maxBytes, Answer done) override;

private:
    static void AcceptKnownAnchor(QNetworkReply* reply, const QList<QSslError>& errors);

    QNetworkAccessManager net_;
};

} // namespace Tavrel
