// Tavrels, the scheduler: no window, no box; its only report is the sending log.
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/sending/SendLog.h"
#include "platform/process/CoreDumpGuard.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/TerminationSignal.h"
#include "scheduler/Clock.h"
#include "scheduler/LazySendRunner.h"
#include "scheduler/SchedulerProgram.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// The lock file cannot be made or opened (EX_CANTCREAT).
constexpr int LockFailedExit = 73;
// The data folder belongs to another user (EX_NOPERM).
constexpr int NotOwnedExit = 77;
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
    // Another user's data folder is not served under this user's lock: that user's own
    // scheduler would not see it and both would send.
    if (const QString refusal = Mailcore::DataFolders::OwnerRefusal(); !refusal.isEmpty()) {
        qCritical("tavrels: %s", qUtf8Printable(refusal));
        return NotOwnedExit;
    }
    // One scheduler per data folder, however its path is spelt: another copy already serves
    // it. A lock that cannot be taken at all is said, since no scheduled mail would go out.
    Platform::InstanceLock byPath(Mailcore::DataFolders::SchedulerLock());
    const QString identity = Mailcore::DataFolders::SchedulerIdentityLock();
    Platform::InstanceLock byIdentity(identity);
    for (Platform::InstanceLock* instance : {&byPath, &byIdentity}) {
        if (instance == &byIdentity && identity.isEmpty())
            continue; // no folder yet: its path alone names it
        if (instance->TryLock())
            continue;
        if (instance->Error().isEmpty())
            return 0;
        const QString reason = QStringLiteral("cannot take the lock ") + instance->Error();
        qCritical("tavrels: %s", qUtf8Printable(reason));
        Mailcore::SendLog::Current(paths.psLogsPath).Append(QStringLiteral("Error: "), reason);
        return LockFailedExit;
    }
    if (Platform::TerminationSignal::Requested())
        return 0;
    Mailcore::DataFolders::RemoveStaleTemporaries();

    const Tavrels::Clock clock;
    Tavrels::LazySendRunner sender({paths, clock, [] { QCoreApplication::processEvents(); },
                                    [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); },
                                    [] {
                                        return Platform::TerminationSignal::Requested();
                                    }});
    if (!sender.ClearFinishedRuns()) {
        qCritical("tavrels: could not clear the journals of finished send runs in %s",
                  qUtf8Printable(Tavrels::SendRunner::Journals(paths).Path()));
        return Tavrels::SendRunner::WriteFailedExit;
    }
    Tavrels::SchedulerProgram program(paths, clock, sender);
    QObject::connect(&terminate, &Platform::TerminationSignal::Received, &app,
                     [&program] { program.Stop(); });
    program.Start();
    return app.exec();
}
