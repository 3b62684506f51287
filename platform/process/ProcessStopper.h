#pragma once

#include "platform/process/ProcessHandle.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace Platform {

// Ends one process gently without holding up the calling thread: asks it to end (SIGTERM),
// gives it time to finish what it is doing, and kills it (SIGKILL) only when it has not ended
// by then. The thread's event loop watches for the end.
class ProcessStopper : public QObject {
    Q_OBJECT
public:
    // After a kill, how long the end is waited for before it is given up.
    static constexpr int KilledGraceMs = 5000;

    ProcessStopper(ProcessHandle process, int timeoutMs, QObject* parent = nullptr);

    // Asks the process to end; Ended follows through the event loop, also when it had ended
    // already.
    void Start();
    bool Running() const { return running_; }

Q_SIGNALS:
    // gently: it ended by itself within the time-out.
    void Ended(bool gently);

private:
    void Kill();
    void Finish();

    ProcessHandle process_;
    int timeoutMs_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer deadline_;
    bool killed_ = false;
    bool running_ = false;
};

} // namespace Platform
