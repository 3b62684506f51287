/*
 * Keeps the time of the first cut and an eventfd that becomes readable at that moment. Read turns
 * that time into a shortened deadline for a wait.
 */
#include "platform/securesocket/WaitCut.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace Platform {

WaitCut::WaitCut(std::chrono::milliseconds grace)
    : graceMs_(grace.count()), fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WaitCut::~WaitCut() {
    if (fd_ >= 0)
        ::close(fd_);
}

void WaitCut::Cut() {
    qint64 never = -1;
    // Only the first cut stores its time, because the exchange succeeds only while the value is
    // still -1.
    if (!cutAt_.compare_exchange_strong(never, QDeadlineTimer::current().deadline()))
        return;
    if (fd_ < 0)
        return;
    const quint64 one = 1;
    // Adding 1 to the eventfd counter makes the descriptor readable and wakes a poll() that is
    // under way. The result is ignored.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

WaitCut::Reading WaitCut::Read(qint64 started, QDeadlineTimer deadline) const {
    const qint64 cutAt = cutAt_.load();
    if (cutAt < 0)
        return {false, deadline};
    QDeadlineTimer limit;
    // Example: cut at 1000, wait started at 1500, grace 2000 gives 3500, unless deadline is
    // earlier.
    limit.setDeadline(std::max(cutAt, started) + graceMs_);
    return {true, std::min(limit, deadline)};
}

} // namespace Platform
