#pragma once

#include "tests/support/PollWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace Testing {

// Lets the window system's events through until done() holds; false when it never does.
inline bool WaitUntil(const std::function<bool()>& done, int ms = Testing::BusyMachineMs) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace Testing
