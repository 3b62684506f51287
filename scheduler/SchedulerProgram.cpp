/*
 * Runs the schedule scan and the send run from two timers on one thread. Start finishes or undoes
 * an interrupted template change before either timer fires. Each tick runs its work through
 * ErrorPolicy::Run. A send run that reports a write failure stops both timers and ends the
 * application with SendRunner::WriteFailedExit. Stop quits at once only when no send is busy;
 * otherwise the send tick quits after its run returns.
 */
#include "scheduler/SchedulerProgram.h"

#include "mailcore/ErrorPolicy.h"
#include "platform/files/AtomicFileGroup.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Tavrels {

SchedulerProgram::SchedulerProgram(const Mailcore::DataPaths& paths, const Clock& clock,
                                   SendRunner& sender)
    : templatesPath_(paths.psTemplatesPath),
      scanner_(paths.psTemplatesPath, paths.QueuesFile, clock, ScheduleScanner::StateFile(paths),
               paths.psLogsPath),
      sender_(sender) {
    // Both timers get the same setup; only the interval differs.
    for (auto [timer, interval] :
         {std::pair{&timSearcher_, SearcherInterval}, std::pair{&timSender_, SenderInterval}}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(interval);
    }
    connect(&timSearcher_, &QTimer::timeout, this, &SchedulerProgram::timSearcher_Timer);
    connect(&timSender_, &QTimer::timeout, this, &SchedulerProgram::timSender_Timer);
}

void SchedulerProgram::Start() {
    Platform::AtomicFileGroup::Recover(templatesPath_);
    timSearcher_.start();
    timSender_.start();
}

void SchedulerProgram::Stop() {
    stopping_ = true;
    timSearcher_.stop();
    timSender_.stop();
    // A busy run is left to finish: timSender_Timer sees stopping_ when SendQueuedTasks returns
    // and quits then.
    if (!sender_.SendBusy())
        QCoreApplication::quit();
}

void SchedulerProgram::timSearcher_Timer() {
    Mailcore::ErrorPolicy::Run(QStringLiteral("schedule scan"), [this] {
        // Only a journal can make a read see a mix; the stray new files of a writer killed
        // before it were removed at the start, so an idle minute costs one look, not a listing.
        if (QFileInfo::exists(templatesPath_ + u'/' +
                              QLatin1String(Platform::AtomicFileGroup::JournalName)))
            Platform::AtomicFileGroup::Recover(templatesPath_);
        scanner_.SearchSchedules();
        return true;
    });
}

void SchedulerProgram::timSender_Timer() {
    Mailcore::ErrorPolicy::Run(QStringLiteral("send run"), [this] {
        sender_.SendQueuedTasks();
        return true;
    });
    // Checked before stopping_, so a write failure during a requested stop still exits with
    // WriteFailedExit rather than 0.
    if (const QString failure = sender_.WriteFailure(); !failure.isEmpty()) {
        qCritical("tavrels: the send run stopped: could not write %s", qUtf8Printable(failure));
        // Stopped first so that no further tick runs while the event loop winds down.
        timSearcher_.stop();
        timSender_.stop();
        QCoreApplication::exit(SendRunner::WriteFailedExit);
    } else if (stopping_) {
        QCoreApplication::quit();
    }
}

} // namespace Tavrels
