#pragma once

#include <QString>

namespace Platform {

// What a folder is, whatever path reaches it: two spellings, "..", a trailing slash, a linked
// home or a bind mount name one folder. Keys of things that belong to a folder are built from
// this, never from the spelling a caller was given.
class FolderIdentity {
public:
    // The absolute path with every link resolved, also when its last parts do not exist yet.
    static QString ResolvedPath(const QString& path);
    // The folder's device and inode as "device:inode"; empty when it cannot be looked at.
    // The same for every mount that shows it, bind mounts included.
    static QString DeviceAndInode(const QString& path);
    // The owner's user id; -1 when the folder cannot be looked at.
    static qint64 Owner(const QString& path);
};

} // namespace Platform
