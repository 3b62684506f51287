#pragma once

#include <QDeadlineTimer>
#include <QThread>

namespace Testing {

// How long a test waits for another process's event before it calls it missing: long enough to
// hold beside other work at a load of 50, so that only a real fault ends the wait.
inline constexpr int BusyMachineMs = 120000;

// Looks at done() every pollMs until it holds or ms pass, without running any event loop (for
// tests that watch other processes and files); the last look counts too.
template <typename Done> bool PollUntil(Done done, int ms, int pollMs = 10) {
    for (const QDeadlineTimer deadline(ms); !deadline.hasExpired();
         QThread::msleep(static_cast<unsigned long>(pollMs)))
        if (done())
            return true;
    return done();
}

// As PollUntil, with a deadline that moves on while progress() keeps changing: done() is given
// up on only once progress() has stood still for idleMs.
template <typename Done, typename Progress>
bool PollWhileProgressing(Done done, Progress progress, int idleMs, int pollMs = 200) {
    auto last = progress();
    for (QDeadlineTimer idle(idleMs); !idle.hasExpired();
         QThread::msleep(static_cast<unsigned long>(pollMs))) {
        if (done())
            return true;
        const auto now = progress();
        if (now != last) {
            last = now;
            idle.setRemainingTime(idleMs);
        }
    }
    return done();
}

} // namespace Testing
