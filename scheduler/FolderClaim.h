#pragma once

#include "platform/process/FolderInstanceLock.h"

#include <QString>
#include <QTimer>

#include <functional>

namespace Tavrels {

// The scheduler's hold on its data folder: one scheduler per folder however the folder is
// reached, by the lock inside it. Taken at the start, or as soon as the folder is made when it
// does not exist yet; looked at again every second and before each message, so that a folder
// put in its place (a backup restored) is locked in turn, or given up when another copy took it.
class FolderClaim {
public:
    static constexpr int CheckIntervalMs = 1000;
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

    Platform::FolderInstanceLock lock_;
    std::function<void()> claimed_;
    std::function<void(const QString&)> lost_;
    QTimer timer_;
    bool held_ = false;
    bool ended_ = false;
};

} // namespace Tavrels
