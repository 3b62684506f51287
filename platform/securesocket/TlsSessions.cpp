/*
 * Keeps one session ticket per peer in a hash under a mutex; empty tickets are ignored, a new
 * ticket replaces the old, and Take removes what it returns.
 */
#include "platform/securesocket/TlsSessions.h"

#include <QHash>
#include <QMutex>

namespace Platform {

namespace {

QMutex mutex;
QHash<QString, QByteArray> sessions;

} // namespace

void TlsSessions::Keep(const QString& peer, const QByteArray& ticket) {
    if (ticket.isEmpty())
        return;
    QMutexLocker lock(&mutex);
    sessions.insert(peer, ticket);
}

QByteArray TlsSessions::Take(const QString& peer) {
    QMutexLocker lock(&mutex);
    return sessions.take(peer);
}

} // namespace Platform
