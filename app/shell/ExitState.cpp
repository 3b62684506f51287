/*
 * Moves an exit through its phases: Running goes to AfterSend while a send stops and SendEnded
 * moves it on; End waits in ForScheduler for the scheduler's Done unless the session is ending,
 * and Finish sets Unloading and unloads. Calls in a later phase mostly do nothing.
 */
#include "app/shell/ExitState.h"

#include "app/shell/SchedulerRestart.h"

namespace Tavrel {

ExitState::ExitState(SchedulerRestart& scheduler, Hooks hooks, QObject* parent)
    : QObject(parent), scheduler_(scheduler), hooks_(std::move(hooks)) {}

void ExitState::Exit(bool killScheduler) {
    switch (phase_) {
    case Phase::Running:
        killScheduler_ = killScheduler;
        // With no send running, End runs at once.
        if (!hooks_.sendRunning())
            return End();
        phase_ = Phase::AfterSend;
        hooks_.stopSend(false);
        return;
    case Phase::AfterSend:
        // Ending the scheduler once asked for stays asked for.
        killScheduler_ = killScheduler_ || killScheduler;
        return;
    case Phase::ForScheduler:
    case Phase::Unloading:
        return;
    }
}

void ExitState::SessionEnd() {
    // A session end is handled once; a second one, or one after unloading began, does nothing.
    if (sessionEnding_ || phase_ == Phase::Unloading)
        return;
    sessionEnding_ = true;
    hooks_.closeOthers();
    switch (phase_) {
    case Phase::Running:
        if (!hooks_.sendRunning())
            return End();
        phase_ = Phase::AfterSend;
        hooks_.stopSend(true);
        return;
    case Phase::AfterSend:
        hooks_.stopSend(true);
        return;
    case Phase::ForScheduler:
        // A scheduler asked to end finishes by itself.
        disconnect(&scheduler_, &SchedulerRestart::Done, this, &ExitState::Finish);
        return Finish();
    case Phase::Unloading:
        return;
    }
}

void ExitState::SendEnded() {
    if (phase_ == Phase::AfterSend)
        End();
}

void ExitState::End() {
    hooks_.closeOthers();
    if (killScheduler_)
        scheduler_.End();
    // Also a start-up's restart: a scheduler that is to keep running gets started first.
    if (scheduler_.Busy() && !sessionEnding_) {
        phase_ = Phase::ForScheduler;
        hooks_.holdCommands();
        // The single-shot connection drops itself after the first Done, so a later Done does not
        // unload again.
        connect(&scheduler_, &SchedulerRestart::Done, this, &ExitState::Finish,
                Qt::SingleShotConnection);
        return;
    }
    Finish();
}

void ExitState::Finish() {
    phase_ = Phase::Unloading;
    hooks_.unload();
}

} // namespace Tavrel
