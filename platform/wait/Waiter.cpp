/*
 * Sleeps the thread or runs its pending events once, through Qt.
 */
#include "platform/wait/Waiter.h"

#include <QCoreApplication>
#include <QThread>

namespace Platform {

void Waiter::Sleep(int milliseconds) {
    // Zero or negative durations return at once.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void Waiter::ProcessPendingEvents() {
    // processEvents needs an application object, so without one this does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace Platform
