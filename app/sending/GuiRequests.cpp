/*
 * Hands closures from a worker thread to the GUI object's event loop with queued invokeMethod.
 * Tell returns at once. RunUntilDone blocks the worker on a condition variable until the closure
 * calls done or Abandon sets the shared flag. Run and the Ask templates are built on it.
 */
#include "app/sending/GuiRequests.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Tavrel {

namespace {

// One tally for the whole process, raised once per blocking request; relaxed order is enough for a
// plain count.
std::atomic<quint64> waits{0};

} // namespace

// Kept alive by the queued calls too: a call may end after the worker stopped waiting for it.
struct GuiRequests::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    // Never cleared once set: every later RunUntilDone returns false without queuing.
    bool abandoned = false;
};

GuiRequests::GuiRequests(QObject* gui) : gui_(gui), shared_(std::make_shared<Shared>()) {}

void GuiRequests::Tell(std::function<void()> call) const {
    QMetaObject::invokeMethod(gui_, std::move(call), Qt::QueuedConnection);
}

bool GuiRequests::Run(std::function<void()> call) const {
    return RunUntilDone([call = std::move(call)](std::function<void()> done) {
        call();
        done();
    });
}

bool GuiRequests::RunUntilDone(std::function<void(std::function<void()> done)> call) const {
    // Each request has its own flag, shared with the queued closure. A done that comes after the
    // worker gave up still writes to live memory.
    auto done = std::make_shared<bool>(false);
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->abandoned)
            return false;
    }
    waits.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(
        gui_,
        [shared = shared_, done, call = std::move(call)] {
            call([shared, done] {
                // The flag is set under the mutex, so the notify cannot fall between the worker's
                // predicate check and its wait.
                const std::lock_guard lock(shared->mutex);
                *done = true;
                shared->answered.notify_all();
            });
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared_->mutex);
    shared_->answered.wait(lock, [&] { return *done || shared_->abandoned; });
    // The flag decides, not the wake-up reason: a call that finished just before an abandon still
    // returns true.
    return *done;
}

quint64 GuiRequests::Waits() {
    return waits.load(std::memory_order_relaxed);
}

void GuiRequests::Abandon() const {
    const std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
    shared_->answered.notify_all();
}

} // namespace Tavrel
