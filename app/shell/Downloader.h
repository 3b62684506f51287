#pragma once

#include <QString>
#include <QUrl>

namespace Tavrel {

// A blocking download of a small text file.
class Downloader {
public:
    virtual ~Downloader() = default;

    // The content as text; empty when the download fails, is refused by the server, takes
    // longer than timeoutSeconds or holds more than maxBytes (stopped as soon as it does).
    virtual QString Download(const QUrl& address, int timeoutSeconds, qint64 maxBytes) = 0;
};

} // namespace Tavrel
