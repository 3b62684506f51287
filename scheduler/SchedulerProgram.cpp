#include "scheduler/SchedulerProgram.h"

#include "mailcore/ErrorPolicy.h"

namespace Tavrels {

SchedulerProgram::SchedulerProgram(const Mailcore::DataPaths& paths, const Clock& clock,
                                   CandidateTests& tests, QueueSender::Pump pump,
                                   QueueSender::Sleep sleep)
    : scanner_(paths.psTemplatesPath, paths.QueuesFile, clock),
      sender_(paths, clock, tests, std::move(pump), std::move(sleep)) {
    for (auto [timer, interval] :
         {std::pair{&timSearcher_, SearcherInterval}, std::pair{&timSender_, SenderInterval}}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(interval);
    }
    connect(&timSearcher_, &QTimer::timeout, this, &SchedulerProgram::timSearcher_Timer);
    connect(&timSender_, &QTimer::timeout, this, &SchedulerProgram::timSender_Timer);
}

void SchedulerProgram::Start() {
    timSearcher_.start();
    timSender_.start();
}

void SchedulerProgram::timSearcher_Timer() {
    Mailcore::ErrorPolicy::Run(QStringLiteral("schedule scan"), [this] {
        scanner_.SearchSchedules();
        return true;
    });
}

void SchedulerProgram::timSender_Timer() {
    Mailcore::ErrorPolicy::Run(QStringLiteral("send run"), [this] {
        sender_.SendQueuedTasks();
        return true;
    });
}

} // namespace Tavrels
