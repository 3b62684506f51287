#include "scheduler/QueuedTemplate.h"

#include "mailcore/schedule/SendQueue.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/files/FolderLock.h"

#include <QFileInfo>

namespace Tavrels {

QueuedTemplate::QueuedTemplate(const Mailcore::DataPaths& paths, const QString& name,
                               const Mailcore::SendLog& log)
    : paths_(paths), journals_(paths.DataPath), name_(name), log_(log),
      journal_(journals_.For(name)) {}

void QueuedTemplate::Claim() {
    if (journal_.Read().done)
        journal_.Remove();
    // A journal that cannot be begun is told by the delivery, which then sends nothing.
    journal_.Begin();
    claimed_ = true;
}

bool QueuedTemplate::HeadHere() const {
    const QString head = Mailcore::TemplateReader(paths_.psTemplatesPath).HeadFile(name_);
    return !head.isEmpty() && QFileInfo::exists(head);
}

QueuedTemplate::Where QueuedTemplate::Follow() {
    if (deleted_)
        return Where::Deleted;
    // Without a journal written there is nothing to follow: the run sends nothing more anyway.
    if (!claimed_ || !journal_.Failure().isEmpty())
        return Where::Here;
    if (journal_.IsAt(journals_.PathOf(name_)) && HeadHere())
        return Where::Here;
    // What the Templates Manager changes, it changes under this lock: files, queue and journal.
    const Platform::FolderLock lock(paths_.psTemplatesPath);
    if (journal_.IsAt(journals_.PathOf(name_))) {
        if (HeadHere())
            return Where::Here;
    } else {
        for (const QString& queued : Mailcore::SendQueue(paths_.QueuesFile).Names()) {
            const QString path = journals_.PathOf(queued);
            if (!journal_.IsAt(path))
                continue;
            log_.Append(QStringLiteral("Notice: \"%1\" was renamed \"%2\" while it was sent; the "
                                       "run goes on under the new name.")
                            .arg(name_, queued));
            name_ = queued;
            journal_ = journal_.At(path);
            return Where::Renamed;
        }
    }
    log_.Append(QStringLiteral("Notice: \"%1\" was deleted while it was sent; the run ends after "
                               "the message in hand.")
                    .arg(name_));
    deleted_ = true;
    return Where::Deleted;
}

bool QueuedTemplate::RemoveJournal() const {
    // Deleted, the journal went with the template: a file of its name now is not this run's.
    if (claimed_ && (deleted_ || !journal_.IsAt(journal_.Path())))
        return true;
    return journal_.Remove();
}

} // namespace Tavrels
