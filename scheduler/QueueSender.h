#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/sending/SendLog.h"
#include "scheduler/AccountFallback.h"
#include "scheduler/Clock.h"

#include <QString>

#include <functional>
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
    // Lets waiting timer ticks run once; the run calls it before each one-by-one mail.
    using Pump = std::function<void()>;
    // The pause before a one-by-one mail, in milliseconds.
    using Sleep = std::function<void(int)>;

    QueueSender(Mailcore::DataPaths paths, const Clock& clock, CandidateTests& tests, Pump pump,
                Sleep sleep);
    ~QueueSender();

    bool SendBusy() const { return busy_; }
    void SendQueuedTasks();

private:
    struct Run;

    // False when no account works, which ends the run with the name still queued.
    bool SendTemplate(Run& run, const QString& name);
    bool Connect(const Run& run);
    void Bulk(Run& run, TemplateMessage& built);
    void OneByOne(Run& run, TemplateMessage& built);
    QString ReadOption(const char* section, const char* key) const;

    Mailcore::DataPaths paths_;
    const Clock& clock_;
    CandidateTests& tests_;
    Pump pump_;
    Sleep sleep_;
    bool busy_ = false;
    std::unique_ptr<Qpx::SMTP> msmt_;
};

} // namespace Tavrels
