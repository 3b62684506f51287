#pragma once

#include "scheduler/SendRunner.h"

#include <memory>

namespace Tavrels {

// The scheduler program's send run: the send library is loaded from beside the program once a
// run has work (names queued, or journals of cut-off runs to clear) and kept from then on. A
// library that cannot be loaded is reported once, in the month's sending log and on standard
// error; the names stay queued.
class LazySendRunner : public SendRunner {
public:
    explicit LazySendRunner(Setup setup);

    bool SendBusy() const override;
    void SendQueuedTasks() override;

private:
    bool HasWork() const;
    void Load();

    Setup setup_;
    std::unique_ptr<SendRunner> runner_;
    bool failed_ = false;
};

} // namespace Tavrels
