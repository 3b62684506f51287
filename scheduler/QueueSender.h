#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/sending/SendJournal.h"
#include "mailcore/sending/SendLog.h"
#include "scheduler/AccountFallback.h"
#include "scheduler/Clock.h"
#include "scheduler/FolderPresence.h"
#include "scheduler/UnattendedHost.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace Qpx {
class SMTP;
}

namespace Mailcore {
class SendQueue;
}

namespace Tavrels {

struct TemplateMessage;
class QueuedTemplate;

// The send run: takes the queued templates in order, checks each, finds a working account
// (and proxy), builds and sends its message in bulk or one by one, logs every step to the
// month's log and removes the name from the queue. Each template's delivery keeps a journal in
// the data folder, so a run that was killed or stopped takes up where it was cut off. A stop
// request ends the run after the message being sent; the names not finished stay queued, as
// they do when the journal, the log or the queue cannot be written, which ends the run too. A
// data folder away for a moment pauses the run after the message in hand; a write that failed
// as it went is done again from the journal once it is back.
class QueueSender {
public:
    using Pump = UnattendedHost::Pump;
    using Sleep = UnattendedHost::Sleep;
    using Stop = UnattendedHost::Stop;

    // await: before each template and message, and after a failed write, whether the data
    // folder is there; none: it always is.
    QueueSender(Mailcore::DataPaths paths, const Clock& clock, CandidateTests& tests, Pump pump,
                Sleep sleep, Stop stop = {}, AwaitFolder await = {});

    ~QueueSender();

    bool SendBusy() const { return busy_; }
    void SendQueuedTasks();
    // Why the last run stopped because its journal, its log or the queue could not be written;
    // the name it was sending stays queued. Empty when nothing failed.
    const QString& WriteFailure() const { return writeFailure_; }

private:
    struct Run;

    enum class Handled { Done, Skipped, KeepQueued, LeftQueued, EndRun };
    // EndRun when no account works (the name stays queued); KeepQueued when a stop request cut
    // the delivery short; LeftQueued when its body is gone or it cannot be read (the name stays,
    // the run goes on);
    // Skipped when its journal is there but cannot be read (the name leaves the queue, the journal
    // stays). Done also when the template was deleted meanwhile.
    Handled SendTemplate(Run& run, QueuedTemplate& queued);
    // The name leaves the queue and its finished journal goes, under the lock a rename or a
    // delete of the template holds; false, with writeFailure_, when either stays.
    bool Clear(const Mailcore::SendQueue& queue, QueuedTemplate& queued, Handled handled);
    void Connect(const Run& run);
    // Bulk or one by one through the steps the manual send runs too; true when at least one
    // mail went out. Nothing when a stop request or a failed write cut the delivery short.
    std::optional<bool> Deliver(const Run& run, TemplateMessage& built, bool oneByOne,
                                const Mailcore::SendJournal& journal);
    QString ReadOption(const char* section, const char* key) const;
    // The data folder is there, or back after a pause (said in the log); false once it did not
    // come back, with the names from `left` on kept queued.
    bool Present(Run& run, bool writeFailed);
    // The options cannot be read now, or their proxy switch is not the one the run began with:
    // said once in the log; the run then stops with the queue kept.
    bool OptionsLost(Run& run) const;

    Mailcore::DataPaths paths_;
    const Clock& clock_;
    CandidateTests& tests_;
    UnattendedHost host_;
    AwaitFolder await_;
    bool busy_ = false;
    bool folderGone_ = false; // the data folder did not come back during this run
    bool cameBack_ = false;   // it was away while the template in hand was sent
    QString writeFailure_;
    // The journal of a template taken up again after its folder was away, as the run left it:
    // the folder that is back may hold an older copy of it.
    struct Carried {
        QString path;
        QByteArray written;
    };
    std::optional<Carried> carried_;
    // The bodies found gone, each logged once while this program runs: the template stays
    // queued and is passed over until its body is back.
    QSet<QString> bodiesGone_;
    // The templates found unreadable and why, each logged once while it stays so: the template
    // stays queued and is passed over until it can be read.
    QHash<QString, QString> unreadableTold_;
    // Why the options file could not be read, as the log last said it.
    QString optionsTold_;
    std::unique_ptr<Qpx::SMTP> msmt_;
};

} // namespace Tavrels
