#include "scheduler/LazySendRunner.h"

#include "mailcore/schedule/SendQueue.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateId.h"
#include "platform/files/FolderLock.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <utility>

namespace Tavrels {

LazySendRunner::LazySendRunner(Setup setup) : setup_(std::move(setup)) {}

bool LazySendRunner::SendBusy() const {
    return runner_ && runner_->SendBusy();
}

void LazySendRunner::SendQueuedTasks() {
    // Looked at also once loaded, so that a queue that turns unreadable is named.
    if (HasWork() && !runner_ && !failed_)
        Load();
    if (runner_)
        runner_->SendQueuedTasks();
}

QString LazySendRunner::WriteFailure() const {
    return runner_ ? runner_->WriteFailure() : QString();
}

bool LazySendRunner::ClearFinishedRuns() const {
    const Mailcore::SendQueue queue(setup_.paths.QueuesFile);
    // A queue that cannot be read may name any run: every journal stays.
    FollowMoves();
    const std::optional<QStringList> names = queue.Names();
    if (!names)
        return true;
    QHash<QString, QString> queued; // journal file -> name
    // A queued template whose head cannot be read may own any journal: none goes as an orphan.
    bool unknown = false;
    const Mailcore::QueuedRunJournals journals(setup_.paths.DataPath);
    for (const QString& name : *names) {
        const auto candidates = journals.Candidates(setup_.paths.psTemplatesPath, name);
        unknown = unknown || !candidates;
        for (const QString& path : candidates.value_or(QStringList()))
            queued.insert(QDir::cleanPath(path), name);
    }
    bool cleared = true;
    for (const Mailcore::SendJournal& journal : Journals(setup_.paths).Journals()) {
        const auto name = queued.constFind(QDir::cleanPath(journal.Path()));
        if (name == queued.cend() && unknown)
            continue;
        if (name != queued.cend()) {
            if (!journal.Read().done)
                continue;
            queue.Remove(*name);
            // The journal stays while the name may still be queued, so the name is not sent.
            if (queue.Names().value_or(QStringList{*name}).contains(*name)) {
                cleared = false;
                continue;
            }
        }
        cleared = journal.Remove() && cleared;
    }
    return cleared;
}

void LazySendRunner::FollowMoves() const {
    const Mailcore::SendQueue queue(setup_.paths.QueuesFile);
    const QString templates = setup_.paths.psTemplatesPath;
    // Where the queued name's head is another template's now, the name the run's id has.
    const auto moved = [&](const Mailcore::SendJournal::Record& run) -> std::optional<QString> {
        const std::optional<QStringList> names = queue.Names();
        if (!names || run.done || run.id.isEmpty() || !names->contains(run.name))
            return std::nullopt;
        const QString head = Mailcore::TemplateId::HeadFile(templates, run.name);
        const auto document = QFileInfo(head).exists()
                                  ? Platform::IniFile::Load(head)
                                  : std::optional(Platform::IniDocument(QString()));
        if (!document || Mailcore::TemplateId::Of(*document) == run.id)
            return std::nullopt; // its own, or not known
        return Mailcore::TemplateId::Find(templates, run.id);
    };
    for (const Mailcore::SendJournal& journal : Journals(setup_.paths).Journals()) {
        // Looked at again under the lock only when there is a move to follow: a start does not
        // wait for a save in the window otherwise.
        if (!moved(journal.Read()))
            continue;
        const Platform::FolderLock lock(templates);
        const Mailcore::SendJournal::Record run = journal.Read();
        if (const auto name = moved(run))
            queue.Rename(run.name, *name);
    }
}

bool LazySendRunner::HasWork() {
    QString unreadable;
    const bool queued = !Mailcore::SendQueue(setup_.paths.QueuesFile)
                             .Names(&unreadable)
                             .value_or(QStringList())
                             .isEmpty();
    if (!unreadable.isEmpty() && unreadable != queueUnreadable_)
        Mailcore::SendLog(
            Mailcore::SendLog::PathFor(setup_.paths.psLogsPath, setup_.clock.Now().date()))
            .Append(QStringLiteral("Error: "), unreadable);
    queueUnreadable_ = unreadable;
    return queued;
}

void LazySendRunner::Load() {
    // Kept loaded for the program's life. dlopen rather than QLibrary: its error names the file.
    const QString path = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(Library);
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
    if (const auto make = library ? reinterpret_cast<Make>(dlsym(library, Factory)) : nullptr) {
        runner_.reset(make(setup_));
        return;
    }
    failed_ = true;
    const QString error = QString::fromLocal8Bit(dlerror());
    qCritical("tavrels: %s", qUtf8Printable(error));
    Mailcore::SendLog(
        Mailcore::SendLog::PathFor(setup_.paths.psLogsPath, setup_.clock.Now().date()))
        .Append(QStringLiteral("Error: "), error);
}

} // namespace Tavrels
