#include "scheduler/FolderClaim.h"

#include "mailcore/data/DataFolders.h"

namespace Tavrels {

FolderClaim::FolderClaim(const QString& folder, std::function<void()> claimed,
                         std::function<void(const QString&)> lost)
    : lock_(folder, QLatin1String(Mailcore::DataFolders::SchedulerProgram),
            Platform::FolderInstanceLock::Hold::FileAndFolder),
      claimed_(std::move(claimed)), lost_(std::move(lost)) {
    timer_.setInterval(CheckIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
}

FolderClaim::State FolderClaim::Start() {
    const State state = lock_.Take();
    held_ = state == State::Held;
    if (state == State::Held || state == State::NoFolder)
        timer_.start();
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
    switch (lock_.Take()) {
    case State::Held:
        if (!std::exchange(held_, true))
            claimed_();
        return;
    case State::NoFolder:
        return; // nothing there to send from; a lock held before is kept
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
