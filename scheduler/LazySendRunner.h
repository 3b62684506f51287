#pragma once

#include "scheduler/SendRunner.h"

#include <memory>

namespace Tavrels {

// The scheduler program's send run: the send library is loaded from beside the program once a
// run has work (names queued) and kept from then on. A library that cannot be loaded is
// reported once, in the month's sending log and on standard error; the names stay queued.
class LazySendRunner : public SendRunner {
public:
    explicit LazySendRunner(Setup setup);

    // Before the first scan of a start: the journal of a run that finished but whose clean-up
    // was cut off goes, with its name when that is still queued (no scan of this start can have
    // queued it again); a journal whose name is not queued belongs to no run and goes too,
    // unless a queued template cannot be read (its journal is not known). What is left belongs
    // to a queued name and is taken up. False when a file could not be cleared.
    bool ClearFinishedRuns() const;

    bool SendBusy() const override;
    void SendQueuedTasks() override;
    QString WriteFailure() const override;

private:
    // A run cut off after its template was moved by hand, before it saw the move, left its queue
    // line under the old name, which another template may have now: the line goes to the name
    // the run's id has now, so the run is taken up and the other template not sent.
    void FollowMoves() const;
    // Names are queued. A queue that cannot be read or is refused is named in the log, once
    // while it stays so.
    bool HasWork();
    void Load();

    Setup setup_;
    std::unique_ptr<SendRunner> runner_;
    bool failed_ = false;
    QString queueUnreadable_; // why the queue could not be read when last looked at
};

} // namespace Tavrels
