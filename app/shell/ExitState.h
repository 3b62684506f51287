#pragma once

#include <QObject>

#include <functional>

namespace Tavrel {

class SchedulerRestart;

// The main window's way out, one path for File > Exit, the tray menu's exits, the close box and
// a session end. An exit lets the send in hand stop after its message (its silent waits on the
// server cut after the send's grace), waits for a scheduler that is being ended or started
// unless the session ends, and then unloads the window. A session end asks nothing and waits
// for nobody: open boxes and dialogs close with their safe answer.
class ExitState : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        Running,      // no exit asked for
        AfterSend,    // the send in hand is stopping
        ForScheduler, // the scheduler is being ended or started
        Unloading     // the window closes for good
    };

    // What the window does at each step.
    struct Hooks {
        std::function<bool()> sendRunning;
        // The run stops after its message in hand; abandoned, it also asks nothing more.
        std::function<void(bool abandoned)> stopSend;
        // Every other window and box closes as its Cancel or close button would.
        std::function<void()> closeOthers;
        // The window stays drawn but takes no commands.
        std::function<void()> holdCommands;
        // The notification-area icon goes and the window closes.
        std::function<void()> unload;
    };

    ExitState(SchedulerRestart& scheduler, Hooks hooks, QObject* parent = nullptr);

    Phase Now() const { return phase_; }
    // The close that comes now is the window's unload; any other goes to the notification area.
    bool Unloading() const { return phase_ == Phase::Unloading; }

    // An exit command whose questions were answered Yes; a second one adds only the scheduler's
    // end.
    void Exit(bool killScheduler);
    // Never refused, and never waits for a scheduler; the scheduler keeps running.
    void SessionEnd();
    // The window's send has ended.
    void SendEnded();

private:
    void End();
    void Finish();

    SchedulerRestart& scheduler_;
    Hooks hooks_;
    Phase phase_ = Phase::Running;
    bool killScheduler_ = false;
    bool sessionEnding_ = false;
};

} // namespace Tavrel
