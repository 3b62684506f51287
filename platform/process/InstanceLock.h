#pragma once

#include "platform/process/ProcessHandle.h"

#include <QString>

namespace Platform {

// The lock one running copy of a program holds for one key (a data folder; none for one copy per
// user): a record lock (fcntl) on a file in the user's lock folder, beside the data folder. A
// logout leaves that folder in place (unlike the runtime folder), so a scheduler still running
// after its session ended keeps its data folder to itself. The kernel frees the lock however its
// holder ends, so a killed holder's lock is free at once, and it tells every process of the user
// which process holds it, without /proc (which hides a non-dumpable program's open files from
// its own user).
// The lock belongs to the process: one object per lock file and process.
class InstanceLock {
public:
    // Whether the folders above the lock's own folder are made when missing. A lock inside a
    // folder that another program makes must not make that folder.
    enum class Parents { Make, MustExist };

    InstanceLock(const QString& program, const QString& key);
    explicit InstanceLock(const QString& path, Parents parents = Parents::Make);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // The user's lock folder, beside the data folders.
    static QString Folder();
    // The lock's file for program and key, in that folder.
    static QString PathFor(const QString& program, const QString& key = QString());

    // True when this process now holds the lock. False when another process holds it, or when
    // it cannot be taken at all: then Error() says why. Never waits.
    bool TryLock();
    void Unlock();
    bool Locked() const { return fd_ >= 0; }
    // The file held is still the one at the path: not removed or replaced meanwhile.
    bool AtPath() const;
    QString Path() const { return path_; }
    // Why the last TryLock could not take the lock (the path and the reason); empty when it
    // was taken or another process holds it.
    const QString& Error() const { return error_; }

    // The other process of this user that holds the lock at path; an empty handle when none
    // does.
    static ProcessHandle Holder(const QString& path);

private:
    // The folder holding the lock file, made when missing; false (with Error()) when it is not
    // a folder of this user's that others cannot write to.
    bool OwnFolder();
    // The lock file opened; -1 (with Error()) when it is not this user's own regular file.
    int OpenOwnFile();

    QString path_;
    Parents parents_;
    QString error_;
    int fd_ = -1;
};

} // namespace Platform
