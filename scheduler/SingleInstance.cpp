#include "scheduler/SingleInstance.h"

#include "platform/process/InstanceLock.h"

namespace Tavrels {

SingleInstance::SingleInstance(const QString& dataFolder)
    : lock_(std::make_unique<QLockFile>(LockPath(dataFolder))) {
    // Never stale by age: only a holder that no longer runs gives the lock up.
    lock_->setStaleLockTime(0);
}

QString SingleInstance::LockPath(const QString& dataFolder) {
    return Platform::InstanceLock::PathFor(QString::fromLatin1(Program), dataFolder);
}

bool SingleInstance::Acquire(int waitMilliseconds) {
    return Platform::InstanceLock::TryLock(*lock_, waitMilliseconds);
}

} // namespace Tavrels
