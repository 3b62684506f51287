#include "app/shell/SingleInstance.h"

#include "platform/process/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

namespace Tavrel {

QString SingleInstance::DefaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/tavrel.lock");
}

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {
    // A held lock never goes stale by age; only a dead holder frees it.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::Acquire() {
    return Platform::InstanceLock::TryLock(lock_, 0);
}

} // namespace Tavrel
