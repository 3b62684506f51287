#pragma once

#include "platform/process/ProcessHandle.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {
class ProcessStopper;
}

namespace Tavrel {

// The scheduler program beside the main program, for this program's data folder: ended gently
// and started again at each start-up (with "/D" when the main program has it), ended by File >
// Exit. It is found through the lock it holds; the end is watched by the event loop, so the
// window never waits for it. Schedulers of other data folders and users are never touched.
class SchedulerRestart : public QObject {
    Q_OBJECT
public:
    static constexpr auto Executable = "tavrels";
    // How long a scheduler may take to finish the message it is sending before it is killed.
    static constexpr int StopTimeoutMs = 30000;

    explicit SchedulerRestart(QObject* parent = nullptr);
    ~SchedulerRestart() override;

    // The scheduler's arguments for the main program's own command line (program name left
    // out): "/D" only when the whole line, upper-cased, is "/D".
    static QStringList Arguments(const QStringList& commandLine);

    // Ends the running scheduler, then starts the one in programFolder with arguments (at once
    // when none runs). A start that fails is a failed step of the error policy.
    void Restart(const QString& programFolder, const QStringList& arguments);
    // Ends the running scheduler (it finishes its current message and records where it
    // stopped; killed only after the time-out); a restart that has not started one yet starts
    // none.
    void End();
    // An end or restart waits for a scheduler to end; Done comes, through the event loop, when
    // it has. Never when no scheduler ran: the call did all there was to do.
    bool Busy() const { return stopper_ != nullptr; }

Q_SIGNALS:
    void Done();

private:
    struct Next {
        QString folder;
        QStringList arguments;
    };

    void Stop();
    // The scheduler from folder, in a session of its own; false when it could not be started.
    bool Start(const QString& folder, const QStringList& arguments);
    Platform::ProcessHandle Running();
    void StartNext();

    Platform::ProcessStopper* stopper_ = nullptr;
    Platform::ProcessHandle started_; // the last one started here
    std::optional<Next> next_;        // started once the running one has ended
};

} // namespace Tavrel
