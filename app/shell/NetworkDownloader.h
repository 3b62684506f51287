#pragma once

#include "app/shell/Downloader.h"

#include <QNetworkAccessManager>

namespace Tavrel {

// Downloads over the network with verified certificates. It waits in a local event loop that
// takes no user input, so the window cannot be used meanwhile but still paints.
class NetworkDownloader : public Downloader {
public:
    QString Download(const QUrl& address, int timeoutSeconds, qint64 maxBytes) override;

private:
    QNetworkAccessManager net_;
};

} // namespace Tavrel
