// Tavrels, the scheduler: no window, no box; its only report is the sending log.
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/sending/SendLog.h"
#include "platform/files/CreationGate.h"
#include "platform/process/CoreDumpGuard.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/TerminationSignal.h"
#include "scheduler/Clock.h"
#include "scheduler/FolderClaim.h"
#include "scheduler/LazySendRunner.h"
#include "scheduler/SchedulerProgram.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <memory>

namespace {
// The lock file cannot be made or opened (EX_CANTCREAT).
constexpr int LockFailedExit = 73;
// The data folder belongs to another user (EX_NOPERM).
constexpr int NotOwnedExit = 77;

// The run's steps once this copy holds its data folder; 0, or the exit code when it cannot run.
int StartServing(const Mailcore::DataPaths& paths, std::unique_ptr<Tavrels::LazySendRunner>& sender,
                 std::unique_ptr<Tavrels::SchedulerProgram>& program, const Tavrels::Clock& clock,
                 std::function<bool()> stop, Tavrels::AwaitFolder await) {
    Mailcore::DataFolders::RemoveStaleTemporaries();
    sender = std::make_unique<Tavrels::LazySendRunner>(
        Tavrels::SendRunner::Setup{paths, clock, [] { QCoreApplication::processEvents(); },
                                   [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); },
                                   std::move(stop), std::move(await)});
    if (!sender->ClearFinishedRuns()) {
        qCritical("tavrels: could not clear the journals of finished send runs in %s",
                  qUtf8Printable(Tavrels::SendRunner::Journals(paths).Path()));
        return Tavrels::SendRunner::WriteFailedExit;
    }
    program = std::make_unique<Tavrels::SchedulerProgram>(paths, clock, *sender);
    program->Start();
    return 0;
}

// Another user's data folder is not served: the folder is theirs to send from. 0 when it is
// this user's.
int NotOwned() {
    const QString refusal = Mailcore::DataFolders::OwnerRefusal();
    if (refusal.isEmpty())
        return 0;
    qCritical("tavrels: %s", qUtf8Printable(refusal));
    return NotOwnedExit;
}

// A lock that cannot be taken at all is said, since no scheduled mail would go out.
int LockUnusable(const Mailcore::DataPaths& paths, const QString& error) {
    const QString reason = QStringLiteral("cannot take the lock ") + error;
    qCritical("tavrels: %s", qUtf8Printable(reason));
    Mailcore::SendLog::Current(paths.psLogsPath).Append(QStringLiteral("Error: "), reason);
    return LockFailedExit;
}

} // namespace

int main(int argc, char** argv) {
    Platform::CoreDumpGuard::Apply();
    QCoreApplication app(argc, argv);
    // SIGTERM (the main program ending this data folder's scheduler) stops it gently: a send
    // run finishes the message it is sending and records where it stopped. Caught from the
    // start, so that a request that comes while it starts is not lost either.
    Platform::TerminationSignal terminate;
    Mailcore::ErrorPolicy::Init(app.arguments().mid(1));
    if (!Mailcore::DataFolders::ResolvePaths())
        return 0;
    const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
    if (const int exit = NotOwned(); exit != 0)
        return exit;
    // The lock beside the folder, by its resolved path: the main program finds a copy that
    // waits for its folder by it, and copies of earlier versions hold it.
    Platform::InstanceLock byPath(Mailcore::DataFolders::SchedulerLock());
    if (!byPath.TryLock())
        return byPath.Error().isEmpty() ? 0 : LockUnusable(paths, byPath.Error());

    const Tavrels::Clock clock;
    std::unique_ptr<Tavrels::LazySendRunner> sender;
    std::unique_ptr<Tavrels::SchedulerProgram> program;
    // One scheduler per data folder, however it is reached: the lock in the folder. A second
    // copy ends at once without a trace; one that finds the folder served by another once it
    // was made or replaced stops as asked to end.
    std::unique_ptr<Tavrels::FolderClaim> claim;
    const auto stop = [&claim] {
        return Platform::TerminationSignal::Requested() || !claim->Holds();
    };
    const auto await = [&claim](bool writeFailed) {
        return claim->Await(writeFailed);
    };
    claim = std::make_unique<Tavrels::FolderClaim>(
        paths.DataFolder, QStringList{paths.DataPath, paths.psTemplatesPath, paths.psLogsPath},
        [&] {
            int exit = NotOwned();
            if (exit == 0)
                exit = StartServing(paths, sender, program, clock, stop, await);
            if (exit != 0)
                QCoreApplication::exit(exit);
        },
        [&](const QString& error) {
            if (!error.isEmpty())
                return QCoreApplication::exit(LockUnusable(paths, error));
            if (!program)
                return QCoreApplication::quit();
            qWarning("tavrels: another scheduler serves the data folder now at %s",
                     qUtf8Printable(paths.DataFolder));
            program->Stop();
        },
        Tavrels::FolderClaim::Waiting{{}, [] {
                                          return Platform::TerminationSignal::Requested();
                                      }});
    // Nothing is made in a data folder on its way out: a move to another disk deletes it.
    Platform::CreationGate::Set([&claim](const QString& path) { return claim->MayMake(path); });
    switch (claim->Start()) {
    case Tavrels::FolderClaim::State::HeldElsewhere:
        return 0;
    case Tavrels::FolderClaim::State::Unusable:
        return LockUnusable(paths, claim->Error());
    case Tavrels::FolderClaim::State::Held:
        if (Platform::TerminationSignal::Requested())
            return 0;
        if (const int exit = StartServing(paths, sender, program, clock, stop, await); exit != 0)
            return exit;
        break;
    case Tavrels::FolderClaim::State::NoFolder:
        break; // served once the folder is made
    }
    QObject::connect(&terminate, &Platform::TerminationSignal::Received, &app, [&program] {
        if (program)
            program->Stop();
        else
            QCoreApplication::quit();
    });
    return app.exec();
}
