#pragma once

#include <QString>

namespace Platform {

// An advisory lock on a folder's lock file ".corvimo.lock", held for the object's life. Every
// writer of this system takes it before it reads a file it means to rewrite, so two processes
// never write from two old snapshots. Readers need none: files are replaced by renames. A lock
// the same thread already holds is not taken again.
class FolderLock {
public:
    // Without create, a folder that has no lock file yet is not locked (IsHeld is still True):
    // plain writes to the user's own folders leave no lock file behind.
    explicit FolderLock(const QString& folder, bool create = true);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False when the lock file could not be opened or locked.
    bool IsHeld() const { return held_; }

    // Makes the folder's lock file when it has none, without locking it: a folder whose files
    // are replaced by rename gets one when it is made, so every writer locks from the first.
    static bool MakeFile(const QString& folder);

    static constexpr const char* FileName = ".corvimo.lock";

private:
    QString folder_;
    int fd_ = -1;
    bool held_ = false;
    bool nested_ = false;
};

} // namespace Platform
