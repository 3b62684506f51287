#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/schedule/QueuedRunJournals.h"
#include "scheduler/Clock.h"
#include "scheduler/FolderPresence.h"

#include <QString>

#include <functional>

namespace Tavrels {

// The send run as the idle scheduler drives it. Its code and the libraries it needs (TLS,
// password keys, archives) live in a library of their own that the scheduler loads when a run
// first has work, so that an idle scheduler maps none of them.
class SendRunner {
public:
    // What the run needs from the program: the data folder, the clock, the event pump, pause
    // and stop request of the unattended send, and the wait for a data folder away.
    struct Setup {
        Mailcore::DataPaths paths;
        const Clock& clock;
        std::function<void()> pump;
        std::function<void(int)> sleep;
        std::function<bool()> stop;
        AwaitFolder await = {};
    };

    // The library's file name beside the program and the function that makes its runner.
    static constexpr auto Library = "libtavrelssend.so";
    static constexpr auto Factory = "TavrelsMakeSendRunner";
    using Make = SendRunner* (*)(const Setup& setup);

    // The program's exit code after a run stopped because its journal, its log or its queue
    // could not be written (EX_IOERR): nothing more is sent until the main program starts it
    // again.
    static constexpr int WriteFailedExit = 74;

    // The scheduler's delivery journals.
    static Mailcore::SendJournalFolder Journals(const Mailcore::DataPaths& paths) {
        return Mailcore::QueuedRunJournals(paths.DataPath).Folder();
    }
    // The journal of a queued template's delivery.
    static Mailcore::SendJournal Journal(const Mailcore::DataPaths& paths, const QString& name) {
        return Mailcore::QueuedRunJournals(paths.DataPath).Of(paths.psTemplatesPath, name);
    }

    virtual ~SendRunner() = default;
    virtual bool SendBusy() const = 0;
    virtual void SendQueuedTasks() = 0;
    // Why the last run stopped because a file could not be written; empty when it did not.
    virtual QString WriteFailure() const = 0;
};

} // namespace Tavrels
