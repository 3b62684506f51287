#pragma once

#include "platform/process/FolderInstanceLock.h"
#include "scheduler/FolderChanges.h"
#include "scheduler/FolderPresence.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace Tavrels {

// The scheduler's hold on its data folder: one scheduler per folder however the folder is
// reached, by the lock inside it. Taken at the start, or as soon as the folder is made when it
// does not exist yet; looked at again whenever the kernel tells of a change to the folder, its
// parent or its lock folder, at least once a minute, and before each message, so that a folder
// put in its place (a backup restored) is locked in turn, or given up when another copy took it.
// An idle folder costs no wake-up; while there is no folder yet it is looked for every second.
//
// The folder counts as whole while the path names the folder held and its marks are there: the
// held lock file and the ".corvimo.lock" files of the marked folders that had one when it was
// last whole. A folder that is not whole may be on its way out (moved away, or copied elsewhere
// and being deleted): nothing is made in it (MayMake), and a send run waits (Await) until the
// path holds a whole folder again, or the one there has been still for SettleMs and its marks are
// made again.
class FolderClaim {
public:
    static constexpr int CheckIntervalMs = 1000;
    // Where the kernel's notices may miss a change (a network file system).
    static constexpr int HeldCheckIntervalMs = 60000;
    // How long a send run waits for its folder before the program ends: a disk remounted, a
    // folder copied back from a backup by hand.
    static constexpr int AwayLimitMs = 5 * 60 * 1000;
    // How long a folder that lost its marks stays unchanged before they are made again.
    static constexpr int SettleMs = 2000;
    using State = Platform::FolderInstanceLock::State;

    struct Waiting {
        // One step of the wait: returns after a change or a tick. By default the program's events
        // are handled, at most a second apart.
        std::function<void()> pause;
        // True once the program is asked to end.
        std::function<bool()> stop;
        int limitMs = AwayLimitMs;
        int settleMs = SettleMs;
        // Milliseconds since some fixed start; by default the monotonic clock's.
        std::function<qint64()> elapsed;
    };

    // claimed: the lock is held from now on. lost: another copy serves the folder (the reason
    // empty) or its lock cannot be taken (the reason says why); nothing more may be sent.
    // marked: the folders whose ".corvimo.lock" marks the folder as whole.
    FolderClaim(const QString& folder, QStringList marked, std::function<void()> claimed,
                std::function<void(const QString& reason)> lost, Waiting waiting);

    // Takes the lock now: Held or NoFolder (claimed follows once the folder exists) start the
    // checks; the others end the claim at once, with Error() for Unusable.
    State Start();
    const QString& Error() const { return lock_.Error(); }

    // Looks again: true while this process holds the lock of the folder at the path.
    bool Holds();
    // Holds, and the folder is whole: this process may send from it.
    bool Serves() { return Holds() && Whole(); }

    // Whether path may be made now: anywhere outside the folder, inside only while it is whole.
    // A folder put in the place of the held one is looked at first.
    bool MayMake(const QString& path);
    // Here while the folder is whole; otherwise waits, saying so on standard error. After a
    // failed write, also a whole folder is waited for until it has been still.
    FolderPresence Await(bool writeFailed);

private:
    void Check();
    // The notices follow the folder now at the path, and the one-second look runs only while
    // there is none.
    void Watch(State state);
    bool Whole() const;
    // The folder at the path, held and unchanged for the settle time, gets its marks again.
    bool Settled();
    // Nothing changed in the folder at the path, or its parts, for the settle time.
    bool Still();
    // The lock file and the marked folders' lock files made again where they are missing.
    void MakeMarks();
    // The marks there now are those a whole folder has.
    void Mark();
    void PauseForEvents();

    Platform::FolderInstanceLock lock_;
    QStringList marked_;
    QStringList marks_; // the ".corvimo.lock" files there when the folder was last whole
    std::function<void()> claimed_;
    std::function<void(const QString&)> lost_;
    Waiting waiting_;
    QTimer timer_;
    QTimer tick_;
    QFileSystemWatcher watcher_;
    QString folder_;
    // While the folder is not whole: its parts' change notices, and since when they are quiet.
    std::vector<std::unique_ptr<FolderChanges>> changes_;
    qint64 stillSince_ = 0;
    bool making_ = false;   // the claim's own lock file or marks are being made
    bool replaced_ = false; // another folder was taken at the path since the last wait
    bool held_ = false;
    bool ended_ = false;
};

} // namespace Tavrels
