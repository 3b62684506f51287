#pragma once

#include "mailcore/data/DataPaths.h"

#include <QString>

namespace Mailcore {

// The per-user data folder: where it lies, and the set-up that the main program runs at every
// start. The paths are process-wide and only read after start-up.
class DataFolders {
public:
    // The per-user root, the generic data location (normally ~/.local/share).
    static QString UserRoot();

    // Root of an older all-users data folder to take over once: the first folder of
    // XDG_DATA_DIRS (normally /usr/local/share), where an installation for all users kept it.
    static QString CommonRoot();

    // Creates what is missing of the data folder, takes over the all-users folder once and
    // makes the folder's files writable again. False, with nothing created, when there is no
    // usable root; start-up then shows the text of "NO_DATA_FOLDER".
    static bool InitDataFolders();

    // Sets the paths from the user root without creating anything (the scheduler).
    static bool ResolvePaths();

    // Removes the temporary files that writers killed mid-write left in every folder the
    // programs write: the data folder's and the user's config folder.
    static void RemoveStaleTemporaries();

    static const DataPaths& Paths();

    // The locks that this data folder's scheduler holds while it runs, keyed by the folder's
    // identity: its path with every link resolved, and its device and inode, which also a bind
    // mount shows (none while the folder is missing). The main program finds and ends its
    // scheduler through them.
    static QString SchedulerLock();
    static QString SchedulerIdentityLock();

    // Why the data folder is not this user's to serve: it belongs to another user than the one
    // whose lock folder holds the lock. Empty when it is this user's or does not exist yet.
    static QString OwnerRefusal();
};

} // namespace Mailcore
