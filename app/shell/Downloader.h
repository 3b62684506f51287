#pragma once

#include <QString>
#include <QUrl>

namespace Tavrel {

// A blocking download of a small text file.
class Downloader {
public:
    virtual ~Downloader() = default;

    // The content as text; empty when the download fails, is refused by the server or takes
    // longer than timeoutSeconds.
    virtual QString Download(const QUrl& address, int timeoutSeconds) = 0;
};

} // namespace Tavrel
