#pragma once

#include <QDeadlineTimer>
#include <QThread>

namespace Testing {

// Looks at done() every pollMs until it holds or ms pass, without running any event loop (for
// tests that watch other processes and files); the last look counts too.
template <typename Done> bool PollUntil(Done done, int ms, int pollMs = 10) {
    for (const QDeadlineTimer deadline(ms); !deadline.hasExpired();
         QThread::msleep(static_cast<unsigned long>(pollMs)))
        if (done())
            return true;
    return done();
}

} // namespace Testing
