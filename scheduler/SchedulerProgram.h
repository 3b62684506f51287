#pragma once

#include "mailcore/data/DataPaths.h"
#include "scheduler/Clock.h"
#include "scheduler/ScheduleScanner.h"
#include "scheduler/SendRunner.h"

#include <QObject>
#include <QTimer>

namespace Tavrels {

// The scheduler's state and its two timers on one thread: the scan every minute, the send run
// about every 65 seconds. A tick that falls due while the thread is busy waits, and ticks do
// not pile up. The scan remembers the last minute it judged in the data folder, so that a
// restart judges the minutes it missed. A template change that the main program left cut short
// is completed (or undone) at the start and before each scan, so that the scan and the send run
// see the template under one name. A send run that stopped because a file could not be written
// ends the program with SendRunner::WriteFailedExit.
class SchedulerProgram : public QObject {
public:
    static constexpr int SearcherInterval = 60000;
    static constexpr int SenderInterval = 65535;

    SchedulerProgram(const Mailcore::DataPaths& paths, const Clock& clock, SendRunner& sender);

    void Start();
    // Asked to end: no more ticks; a send run finishes the message it is sending and records
    // where it stopped. Quits the application once nothing runs.
    void Stop();

    void timSearcher_Timer();
    void timSender_Timer();

private:
    QString templatesPath_;
    ScheduleScanner scanner_;
    SendRunner& sender_;
    QTimer timSearcher_;
    QTimer timSender_;
    bool stopping_ = false;
};

} // namespace Tavrels
