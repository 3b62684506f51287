/*
 * Default behaviour of the SendHost hooks that a host does not override.
 */
#include "mailcore/sending/SendHost.h"

#include <QThread>

namespace Mailcore {

SendSettings SendHost::Settings() {
    return SendSettings::FromOptions();
}

void SendHost::Wait(int milliseconds) {
    // A zero or negative pause returns at once; msleep blocks the calling thread, so no window
    // events run during the wait.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void SendHost::ShowPause(const QString& step) {
    Progress().SetStep(step);
    ProcessEvents();
}

SendHost::Resume SendHost::AskResume(const QString&) {
    return Resume::TakeUp;
}

bool SendHost::SendUnseenFiles(const QString&) {
    return true;
}

} // namespace Mailcore
