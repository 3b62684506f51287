/*
 * Stops the running scheduler program and may then start a new one. Restart and End record in
 * next_ what should follow, or clear it, and then call Stop. Stop finds the running instance
 * through the folder lock, the lock file or the process started here, ends it through a
 * ProcessStopper, and then starts whatever next_ holds and emits Done. When nothing is running,
 * the start happens at once and Done is not emitted.
 */
#include "app/shell/SchedulerRestart.h"

#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "platform/process/FolderInstanceLock.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/process/ProcessStopper.h"

#include <QFileInfo>

namespace Tavrel {

SchedulerRestart::SchedulerRestart(QObject* parent) : QObject(parent) {}

SchedulerRestart::~SchedulerRestart() = default;

// Only a command line of exactly "/D", in any letter case, is passed on. For example, {"/d"} gives
// {"/D"} and {"/d", "x"} gives nothing.
QStringList SchedulerRestart::Arguments(const QStringList& commandLine) {
    if (commandLine.join(u' ').toUpper() == QStringLiteral("/D"))
        return {QStringLiteral("/D")};
    return {};
}

void SchedulerRestart::Restart(const QString& programFolder, const QStringList& arguments) {
    next_ = Next{programFolder, arguments};
    Stop();
}

void SchedulerRestart::End() {
    next_.reset();
    Stop();
}

void SchedulerRestart::Stop() {
    // While a stop is running, this call has only updated next_, and the running stop's end reads
    // next_ when it finishes.
    if (Busy())
        return;
    Platform::ProcessHandle running = Running();
    if (!running.Valid())
        return StartNext();
    stopper_ = new Platform::ProcessStopper(std::move(running), StopTimeoutMs, this);
    connect(stopper_, &Platform::ProcessStopper::Ended, this, [this] {
        stopper_->deleteLater();
        stopper_ = nullptr;
        StartNext();
        Q_EMIT Done();
    });
    stopper_->Start();
}

Platform::ProcessHandle SchedulerRestart::Running() {
    Platform::ProcessHandle holder = Platform::FolderInstanceLock::Holder(
        Mailcore::DataFolders::Paths().DataFolder,
        QLatin1String(Mailcore::DataFolders::SchedulerProgram));
    // One that waits for its folder, or a copy of an earlier version, holds only the lock
    // beside the folder.
    if (!holder.Valid())
        holder = Platform::InstanceLock::Holder(Mailcore::DataFolders::SchedulerLock());
    // The one started here may not have taken its lock yet.
    if (!holder.Valid() && started_.Valid() && !started_.Ended())
        return std::move(started_);
    return holder;
}

void SchedulerRestart::StartNext() {
    if (const std::optional<Next> next = std::exchange(next_, std::nullopt))
        Mailcore::ErrorPolicy::Check(Start(next->folder, next->arguments),
                                     QStringLiteral("Start the scheduler program"));
}

bool SchedulerRestart::Start(const QString& folder, const QStringList& arguments) {
    const QString program = folder + u'/' + QLatin1String(Executable);
    qint64 pid = 0;
    // Without an executable file, or if the spawn fails, started_ is left as it was and the
    // caller's error check reports the failure.
    if (!QFileInfo(program).isExecutable() ||
        !Platform::ProcessLauncher::Spawn(program, arguments, folder, &pid))
        return false;
    started_ = Platform::ProcessHandle::Open(pid);
    return true;
}

} // namespace Tavrel
