#pragma once

#include "platform/process/InstanceLock.h"

#include <QString>

#include <memory>

namespace Platform {

// The lock one running copy of a program holds on a folder, kept inside that folder: every path
// that reaches it (a link, a bind mount, a second data home) meets the same lock. Its file lies
// in the folder's lock folder, which must be the user's alone, and is named after the folder's
// device and inode, so that a folder put in the place of the locked one (a backup restored) is
// told apart: Take then locks the new one or says that another process holds it.
class FolderInstanceLock {
public:
    enum class State {
        Held,          // this process holds the lock of the folder now at the path
        NoFolder,      // no folder at the path (yet); a lock held before is kept
        HeldElsewhere, // another process holds it
        Unusable,      // it cannot be taken at all: Error() says why
    };

    FolderInstanceLock(QString folder, QString program);

    // Takes the lock of the folder now at the path; costs one look while that is the one held.
    // A lock held on a folder that has left the path is given up once the new one is held.
    State Take();
    bool Locked() const { return lock_ && lock_->Locked(); }
    const QString& Error() const { return error_; }

    // The lock file of program for the folder now at folder; empty when there is none.
    static QString PathFor(const QString& folder, const QString& program);
    // The process of this user that holds program's lock on folder; empty when none does.
    static ProcessHandle Holder(const QString& folder, const QString& program);

    static constexpr const char* FolderName = ".corvimo-locks";

private:
    QString folder_;
    QString program_;
    QString identity_;
    std::unique_ptr<InstanceLock> lock_;
    QString error_;
};

} // namespace Platform
