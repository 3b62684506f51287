#include "scheduler/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace Tavrels {

SingleInstance::SingleInstance(const QString& dataFolder)
    : lock_(std::make_unique<QLockFile>(LockPath(dataFolder))) {
    // Never stale by age: only a holder that no longer runs gives the lock up.
    lock_->setStaleLockTime(0);
}

QString SingleInstance::LockPath(const QString& dataFolder) {
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(dataFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/tavrels-") + QString::fromLatin1(key) + QStringLiteral(".lock");
}

bool SingleInstance::Acquire(int waitMilliseconds) {
    return lock_->tryLock(waitMilliseconds);
}

} // namespace Tavrels
