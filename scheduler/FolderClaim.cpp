#include "scheduler/FolderClaim.h"

#include "mailcore/data/DataFolders.h"

#include <QFileInfo>

namespace Tavrels {

FolderClaim::FolderClaim(const QString& folder, std::function<void()> claimed,
                         std::function<void(const QString&)> lost)
    : lock_(folder, QLatin1String(Mailcore::DataFolders::SchedulerProgram),
            Platform::FolderInstanceLock::Hold::FileAndFolder),
      claimed_(std::move(claimed)), lost_(std::move(lost)), folder_(folder) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { Check(); });
}

void FolderClaim::Watch(State state) {
    if (const QStringList watched = watcher_.directories(); !watched.isEmpty())
        watcher_.removePaths(watched);
    timer_.start(state == State::Held ? HeldCheckIntervalMs : CheckIntervalMs);
    if (state != State::Held)
        return;
    const QFileInfo folder(folder_);
    QStringList paths{folder.absolutePath(), folder_};
    if (const QFileInfo locks(folder_ + u'/' +
                              QLatin1String(Platform::FolderInstanceLock::FolderName));
        locks.isDir())
        paths << locks.filePath();
    watcher_.addPaths(paths);
}

FolderClaim::State FolderClaim::Start() {
    const State state = lock_.Take();
    held_ = state == State::Held;
    if (state == State::Held || state == State::NoFolder)
        Watch(state);
    else
        ended_ = true;
    return state;
}

bool FolderClaim::Holds() {
    Check();
    return held_ && !ended_;
}

void FolderClaim::Check() {
    if (ended_)
        return;
    const State state = lock_.Take();
    switch (state) {
    case State::Held:
    case State::NoFolder: // nothing there to send from; a lock held before is kept
        Watch(state);
        if (state == State::Held && !std::exchange(held_, true))
            claimed_();
        return;
    case State::HeldElsewhere:
        ended_ = true;
        timer_.stop();
        return lost_({});
    case State::Unusable:
        ended_ = true;
        timer_.stop();
        return lost_(lock_.Error());
    }
}

} // namespace Tavrels
