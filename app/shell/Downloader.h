#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace Tavrel {

// Downloads a small text file without waiting for it: the answer comes later, to a callback.
class Downloader {
public:
    // The content as text; nothing when the download fails, is refused by the server, takes
    // longer than its time-out or holds more than its limit.
    using Answer = std::function<void(const std::optional<QString>& content)>;

    virtual ~Downloader() = default;

    // Starts the download; done is called once, unless the downloader goes first. A reply over
    // maxBytes is stopped as soon as it is.
    virtual void Download(const QUrl& address, int timeoutSeconds, qint64 maxBytes,
                          Answer done) = 0;
};

} // namespace Tavrel
