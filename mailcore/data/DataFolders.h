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
    // Sets the paths and makes the data folder itself, none of its content: its lock is taken
    // before anything in it is touched. False when there is no usable root.
    static bool MakeDataFolder();

    // Removes the temporary files that writers killed mid-write left in every folder the
    // programs write: the data folder's and the user's config folder.
    static void RemoveStaleTemporaries();

    static const DataPaths& Paths();

    // The lock a scheduler of this data folder holds beside it, in the user's lock folder, keyed
    // by the folder's path with every link resolved: held while it waits for the folder to be
    // made, and by copies of earlier versions. The locks that keep one copy of each program per
    // folder lie in the folder itself (Platform::FolderInstanceLock), under these names.
    static QString SchedulerLock();
    static constexpr const char* SchedulerProgram = "tavrels";
    static constexpr const char* MainProgram = "tavrel";

    // Why the data folder is not this user's to serve: it belongs to another user. Empty when it
    // is this user's or does not exist yet.
    static QString OwnerRefusal();
};

} // namespace Mailcore
