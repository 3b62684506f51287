#pragma once

#include <QDeadlineTimer>

#include <atomic>
#include <chrono>

namespace Platform {

// Lets another thread shorten the waits of a socket's blocking calls: once Cut, no wait lasts
// longer than the grace, counted from the cut or from the wait's own start, whichever is later.
// A server that answers within the grace is still served; one that does not is given up. A wait
// under way wakes at the cut to take the shorter deadline.
class WaitCut {
public:
    explicit WaitCut(std::chrono::milliseconds grace);
    ~WaitCut();
    WaitCut(const WaitCut&) = delete;
    WaitCut& operator=(const WaitCut&) = delete;

    // From any thread; a second cut changes nothing.
    void Cut();
    // In whole seconds, for a report.
    int GraceSeconds() const { return int((graceMs_ + 999) / 1000); }

    // Whether the cut had come, and the deadline of a wait that began at started (milliseconds
    // of the steady clock, as QDeadlineTimer counts them) and would otherwise end at deadline.
    // Both from one reading of the cut: a cut that lands after it still wakes the wait through
    // the descriptor, and one before it shortens the deadline.
    struct Reading {
        bool cut = false;
        QDeadlineTimer limit;
    };
    Reading Read(qint64 started, QDeadlineTimer deadline) const;
    // Readable from the cut on, for poll(); -1 when none could be made (the cut then takes
    // effect at the next wait).
    int Descriptor() const { return fd_; }

private:
    const qint64 graceMs_;
    int fd_ = -1;
    std::atomic<qint64> cutAt_{-1};
};

} // namespace Platform
