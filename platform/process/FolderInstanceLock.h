#pragma once

#include "platform/process/InstanceLock.h"

#include <QString>

#include <memory>

namespace Platform {

// The lock one running copy of a program holds on a folder, kept inside that folder: every path
// that reaches it (a link, a bind mount, a second data home) meets the same lock. Its file lies
// in the folder's lock folder, which must be the user's alone, and is named after the folder's
// device and inode, so that a folder put in the place of the locked one (a backup restored) is
// told apart: Take then locks the new one or says that another process holds it. The file names
// its holder (Holder); removed or replaced, it is made again at the next look. One program per
// folder may also lock the folder itself (flock on the folder's own descriptor), which nothing
// can delete from under its holder: the one whose second copy would do harm. Its file, removed,
// is made again only by RemakeFile, since the folder may be on its way out.
class FolderInstanceLock {
public:
    enum class State {
        Held,          // this process holds the lock of the folder now at the path
        NoFolder,      // no folder at the path (yet); a lock held before is kept
        HeldElsewhere, // another process holds it
        Unusable,      // it cannot be taken at all: Error() says why
    };
    enum class Hold { File, FileAndFolder };

    FolderInstanceLock(QString folder, QString program, Hold hold = Hold::File);
    ~FolderInstanceLock();
    FolderInstanceLock(const FolderInstanceLock&) = delete;
    FolderInstanceLock& operator=(const FolderInstanceLock&) = delete;

    // Takes the lock of the folder now at the path; costs one look while that is the one held.
    // A lock held on a folder that has left the path is given up once the new one is held.
    State Take();
    bool Locked() const {
        return lock_ && lock_->Locked() && (hold_ == Hold::File || folderFd_ >= 0);
    }
    const QString& Error() const { return error_; }
    // The path names the folder held.
    bool HeldAtPath() const;
    // A folder other than the one held stands at the path.
    bool OtherAtPath() const;
    bool FileAtPath() const { return lock_ && lock_->AtPath(); }
    // The held folder's device and inode; empty while none is held.
    const QString& HeldIdentity() const { return identity_; }
    // The held lock's file made again where it was removed or replaced, and its lock folder
    // when withFolder; false when another process took it meanwhile or it cannot be made.
    bool RemakeFile(bool withFolder);

    // The lock file of program for the folder now at folder; empty when there is none.
    static QString PathFor(const QString& folder, const QString& program);
    // The process of this user that holds program's lock on folder; empty when none does.
    static ProcessHandle Holder(const QString& folder, const QString& program);

    static constexpr const char* FolderName = ".corvimo-locks";

private:
    // Locks the folder now at the path, whose identity is given; -1 when another holds it
    // (error_ empty), it cannot be locked (error_ says why) or it is not that folder now.
    int LockFolder(const QString& identity);
    bool KeepFile();
    void Release();

    QString folder_;
    QString program_;
    Hold hold_;
    QString identity_;
    std::unique_ptr<InstanceLock> lock_;
    int folderFd_ = -1;
    QString error_;
};

} // namespace Platform
