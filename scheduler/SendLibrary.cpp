// The send library the scheduler loads when a send run first has work: the run with its live
// connection tests.
#include "scheduler/CandidateTests.h"
#include "scheduler/QueueSender.h"
#include "scheduler/SendRunner.h"

namespace {

class LiveSendRunner : public Tavrels::SendRunner {
public:
    explicit LiveSendRunner(const Setup& setup)
        : sender_(setup.paths, setup.clock, tests_, setup.pump, setup.sleep, setup.stop,
                  setup.await) {}

    bool SendBusy() const override { return sender_.SendBusy(); }
    void SendQueuedTasks() override { sender_.SendQueuedTasks(); }
    QString WriteFailure() const override { return sender_.WriteFailure(); }

private:
    Tavrels::LiveCandidateTests tests_;
    Tavrels::QueueSender sender_;
};

} // namespace

extern "C" Q_DECL_EXPORT Tavrels::SendRunner*
TavrelsMakeSendRunner(const Tavrels::SendRunner::Setup& setup) {
    return new LiveSendRunner(setup);
}
