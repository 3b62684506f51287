#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/sending/SendLog.h"
#include "scheduler/AccountFallback.h"
#include "scheduler/Clock.h"
#include "scheduler/UnattendedHost.h"

#include <QString>

#include <memory>

namespace Qpx {
class SMTP;
}

namespace Tavrels {

struct TemplateMessage;

// The send run: takes the queued templates in order, checks each, finds a working account
// (and proxy), builds and sends its message in bulk or one by one, logs every step to the
// month's log and removes the name from the queue.
class QueueSender {
public:
    using Pump = UnattendedHost::Pump;
    using Sleep = UnattendedHost::Sleep;

    QueueSender(Mailcore::DataPaths paths, const Clock& clock, CandidateTests& tests, Pump pump,
                Sleep sleep);
    ~QueueSender();

    bool SendBusy() const { return busy_; }
    void SendQueuedTasks();

private:
    struct Run;

    // False when no account works, which ends the run with the name still queued.
    bool SendTemplate(Run& run, const QString& name);
    void Connect(const Run& run);
    // Bulk or one by one through the steps the manual send runs too; true when at least one
    // mail went out.
    bool Deliver(const Run& run, TemplateMessage& built, bool oneByOne);
    QString ReadOption(const char* section, const char* key) const;

    Mailcore::DataPaths paths_;
    const Clock& clock_;
    CandidateTests& tests_;
    UnattendedHost host_;
    bool busy_ = false;
    std::unique_ptr<Qpx::SMTP> msmt_;
};

} // namespace Tavrels
