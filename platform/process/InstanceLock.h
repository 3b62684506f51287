#pragma once

#include "platform/process/ProcessHandle.h"

#include <QString>

namespace Platform {

// The lock one running copy of a program holds for one key (a data folder; none for one copy per
// user): a record lock (fcntl) on a file in the user's runtime folder. The kernel frees it
// however its holder ends, so a killed holder's lock is free at once, and it tells every process
// of the user which process holds it, without /proc (which hides a non-dumpable program's open
// files from its own user).
// The lock belongs to the process: one object per lock file and process.
class InstanceLock {
public:
    InstanceLock(const QString& program, const QString& key);
    explicit InstanceLock(const QString& path);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // The lock's file for program and key, in the runtime folder (the temporary folder when
    // there is none).
    static QString PathFor(const QString& program, const QString& key = QString());

    // True when this process now holds the lock; false when another process holds it or the
    // file cannot be opened. Never waits.
    bool TryLock();
    void Unlock();
    bool Locked() const { return fd_ >= 0; }
    QString Path() const { return path_; }

    // The other process that holds the lock at path; an empty handle when none does.
    static ProcessHandle Holder(const QString& path);

private:
    QString path_;
    int fd_ = -1;
};

} // namespace Platform
