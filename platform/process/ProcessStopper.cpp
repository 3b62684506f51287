/*
 * Stops one process in two steps: Start sends SIGTERM, watches the pidfd with a socket notifier
 * and arms the deadline; the first time-out calls Kill, which re-arms it, and the second gives up.
 * The pidfd turning readable or that second time-out reaches Finish, which emits Ended once.
 */
#include "platform/process/ProcessStopper.h"

#include <QSocketNotifier>

#include <csignal>

namespace Platform {

ProcessStopper::ProcessStopper(ProcessHandle process, int timeoutMs, QObject* parent)
    : QObject(parent), process_(std::move(process)), timeoutMs_(timeoutMs) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { killed_ ? Finish() : Kill(); });
}

void ProcessStopper::Start() {
    if (running_)
        return;
    running_ = true;
    if (!process_.Valid()) {
        QMetaObject::invokeMethod(this, &ProcessStopper::Finish, Qt::QueuedConnection);
        return;
    }
    notifier_ = new QSocketNotifier(process_.Fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ProcessStopper::Finish);
    process_.Signal(SIGTERM);
    deadline_.start(timeoutMs_);
}

void ProcessStopper::Kill() {
    killed_ = true;
    process_.Signal(SIGKILL);
    // A process stuck in the kernel may not go at once; the wait for it ends all the same.
    deadline_.start(KilledGraceMs);
}

void ProcessStopper::Finish() {
    if (!running_)
        return;
    running_ = false;
    deadline_.stop();
    if (notifier_)
        notifier_->setEnabled(false);
    // An empty handle answers Ended() with true, so a stopper started without a process still
    // reports Ended(true).
    Q_EMIT Ended(!killed_ && process_.Ended());
}

} // namespace Platform
