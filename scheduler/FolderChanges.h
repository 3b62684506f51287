#pragma once

#include <QString>

#include <sys/types.h>

namespace Tavrels {

// Whether a folder's listing or files may have changed since the last look, from the kernel's
// change notices: an idle scan then need not look at each file every minute. Where notices
// cannot be trusted to show every change it answers "may have changed": no watch could be set,
// a file system whose files other machines may change, the path naming another folder now, or
// notices lost. Changes through a hard link or symbolic link from elsewhere do not show here;
// the caller looks at such files itself.
class FolderChanges {
public:
    explicit FolderChanges(QString path);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // True when nothing in the folder changed since the last call. A call that sets up the
    // watch answers false, so that what the caller reads next is watched.
    bool Unchanged();

private:
    // Reads the notices waiting; true when there were none and the watch still stands.
    bool Quiet();
    void Watch();
    void Unwatch();

    QString path_;
    int notices_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace Tavrels
