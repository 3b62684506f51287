/*
 * Runs commands one at a time: Run executes at once when idle, else queues in waiting_; Hold puts
 * a command waiting for its answer into held_, or into waiting_ without a command when others are
 * ahead. Answer runs or fills the held command, then Next posts RunWaiting to the event loop,
 * which runs waiting commands in order until one holds or a Pause is open. Answers that come
 * during a Pause go to kept_ and are replayed when the last Pause ends.
 */
#include "app/shell/CommandQueue.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

#include <utility>

namespace Tavrel {

bool CommandQueue::Run(Kind kind, std::function<void()> command, const QString& what) {
    if (!Idle()) {
        waiting_.push_back({kind, what, std::move(command)});
        return false;
    }
    command();
    return true;
}

quint64 CommandQueue::Hold(Kind kind, const QString& what) {
    ++lastId_;
    // inTurn_ means the running command came from waiting_, so its hold goes straight to held_
    // rather than queuing behind the commands after it.
    if (Idle() || inTurn_)
        held_.emplace(lastId_, Entry{kind, what, {}, lastId_});
    else
        waiting_.push_back({kind, what, {}, lastId_});
    return lastId_;
}

CommandQueue::Entry* CommandQueue::Asking(quint64 id) {
    const auto entry = std::find_if(waiting_.begin(), waiting_.end(), [id](const Entry& entry) {
        // Plain waiting commands carry id 0 and a command, so only a hold that asked early can
        // match.
        return entry.id == id && !entry.command;
    });
    return entry == waiting_.end() ? nullptr : &*entry;
}

bool CommandQueue::Holds(quint64 id) const {
    return held_.count(id) > 0 ||
           std::any_of(waiting_.begin(), waiting_.end(),
                       [id](const Entry& entry) { return entry.id == id && !entry.command; });
}

void CommandQueue::Answer(quint64 id, std::function<void()> use) {
    // An early asker takes its answer as its command and runs in its turn, not now.
    if (Entry* asking = Asking(id)) {
        asking->command = std::move(use);
        return Next();
    }
    if (!held_.count(id))
        return;
    // The entry stays in held_ while its answer is kept, so Busy stays true until the Pause ends.
    if (paused_ > 0) {
        kept_[id] = std::move(use);
        return;
    }
    // No longer held while it is used: what it starts (a send's own questions) is not queued.
    held_.erase(id);
    use();
    Next();
    if (Idle())
        Q_EMIT Idled();
}

void CommandQueue::Cancel(quint64 id) {
    held_.erase(id);
    kept_.erase(id);
    std::erase_if(waiting_, [id](const Entry& entry) { return entry.id == id; });
    Next();
}

QStringList CommandQueue::Sends() const {
    QStringList sends;
    for (const auto& [id, entry] : held_)
        if (entry.kind == Kind::Send)
            sends << entry.what;
    for (const Entry& entry : waiting_)
        if (entry.kind == Kind::Send)
            sends << entry.what;
    return sends;
}

QStringList CommandQueue::Drop() {
    const QStringList sends = Sends();
    held_.clear();
    kept_.clear();
    waiting_.clear();
    return sends;
}

// The next commands run from the event loop, not inside the answer that let them go.
void CommandQueue::Next() {
    if (nextPosted_ || waiting_.empty())
        return;
    nextPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        nextPosted_ = false;
        RunWaiting();
    });
}

void CommandQueue::RunWaiting() {
    // Stops at the first command that holds; the rest wait until its Answer calls Next again.
    while (!Busy() && paused_ == 0 && !waiting_.empty()) {
        Entry entry = std::move(waiting_.front());
        waiting_.pop_front();
        // Its turn came before its answer: it is held from here on, as if given now.
        if (!entry.command) {
            held_.emplace(entry.id, std::move(entry));
            break;
        }
        // inTurn_ is true only while this command runs and is set back after it.
        const QScopedValueRollback inTurn(inTurn_, true);
        entry.command();
    }
    if (Idle())
        Q_EMIT Idled();
}

CommandQueue::Pause::Pause(CommandQueue& queue) : queue_(queue) {
    ++queue_.paused_;
}

CommandQueue::Pause::~Pause() {
    // Pauses nest: only the last one to end replays the kept answers, in id order as kept_ is a
    // map.
    if (--queue_.paused_ > 0)
        return;
    // Taken out first, so a use that opens a new Pause and keeps answers does not change the map
    // being walked.
    auto kept = std::exchange(queue_.kept_, {});
    for (auto& [id, use] : kept)
        queue_.Answer(id, std::move(use));
    queue_.Next();
}

} // namespace Tavrel
