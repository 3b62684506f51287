#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// TLS sessions of this process by server (host:port), so that the next connection to the same
// server may resume one instead of a full handshake. A session is only ever offered to the
// server it was made with, whose certificate was verified then.
class TlsSessions {
public:
    static void Keep(const QString& peer, const QByteArray& ticket);
    // The kept session, removed: a session is resumed once.
    static QByteArray Take(const QString& peer);
};

} // namespace Platform
