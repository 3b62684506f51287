#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

namespace Platform {

// The lock one running copy of a program holds for one key (its data folder): a QLockFile in
// the user's runtime folder. Another program finds the holder through it, and only it.
class InstanceLock {
public:
    static QString PathFor(const QString& program, const QString& key);

    // The process that holds the lock file at path: one of this user's processes that has the
    // file open. Nothing when no process holds it (none runs, or the lock is left over).
    static std::optional<qint64> Holder(const QString& path);

    // lock.tryLock(waitMilliseconds), also taking over a lock file (or QLockFile's ".rmlock"
    // beside it) that a copy killed between creating and writing it left empty and that nobody
    // has open: QLockFile cannot tell whose it is and would refuse it for ever, or for the
    // ".rmlock"'s 30 s.
    static bool TryLock(QLockFile& lock, int waitMilliseconds);
};

} // namespace Platform
