#pragma once

#include "platform/process/FolderInstanceLock.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <functional>

namespace Tavrels {

// The scheduler's hold on its data folder: one scheduler per folder however the folder is
// reached, by the lock inside it. Taken at the start, or as soon as the folder is made when it
// does not exist yet; looked at again whenever the kernel tells of a change to the folder, its
// parent or its lock folder, at least once a minute, and before each message, so that a folder
// put in its place (a backup restored) is locked in turn, or given up when another copy took it,
// and a lock file removed is made again. An idle folder costs no wake-up; while there is no
// folder yet it is looked for every second.
class FolderClaim {
public:
    static constexpr int CheckIntervalMs = 1000;
    // Where the kernel's notices may miss a change (a network file system).
    static constexpr int HeldCheckIntervalMs = 60000;
    using State = Platform::FolderInstanceLock::State;

    // claimed: the lock is held from now on. lost: another copy serves the folder (the reason
    // empty) or its lock cannot be taken (the reason says why); nothing more may be sent.
    FolderClaim(const QString& folder, std::function<void()> claimed,
                std::function<void(const QString& reason)> lost);

    // Takes the lock now: Held or NoFolder (claimed follows once the folder exists) start the
    // checks; the others end the claim at once, with Error() for Unusable.
    State Start();
    const QString& Error() const { return lock_.Error(); }

    // Looks again: true while this process holds the lock of the folder at the path.
    bool Holds();

private:
    void Check();
    // The notices follow the folder now at the path, and the one-second look runs only while
    // there is none.
    void Watch(State state);

    Platform::FolderInstanceLock lock_;
    std::function<void()> claimed_;
    std::function<void(const QString&)> lost_;
    QTimer timer_;
    QFileSystemWatcher watcher_;
    QString folder_;
    bool held_ = false;
    bool ended_ = false;
};

} // namespace Tavrels
