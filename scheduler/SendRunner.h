#pragma once

#include "mailcore/data/DataPaths.h"
#include "scheduler/Clock.h"

#include <QString>

#include <functional>

namespace Tavrels {

// The send run as the idle scheduler drives it. Its code and the libraries it needs (TLS,
// password keys, archives) live in a library of their own that the scheduler loads when a run
// first has work, so that an idle scheduler maps none of them.
class SendRunner {
public:
    // What the run needs from the program: the data folder, the clock, and the event pump,
    // pause and stop request of the unattended send.
    struct Setup {
        Mailcore::DataPaths paths;
        const Clock& clock;
        std::function<void()> pump;
        std::function<void(int)> sleep;
        std::function<bool()> stop;
    };

    // The library's file name beside the program and the function that makes its runner.
    static constexpr auto Library = "libtavrelssend.so";
    static constexpr auto Factory = "TavrelsMakeSendRunner";
    using Make = SendRunner* (*)(const Setup& setup);

    // The folder of the delivery journals.
    static QString JournalFolder(const Mailcore::DataPaths& paths) {
        return paths.DataPath + QStringLiteral("/journal");
    }

    virtual ~SendRunner() = default;
    virtual bool SendBusy() const = 0;
    virtual void SendQueuedTasks() = 0;
};

} // namespace Tavrels
