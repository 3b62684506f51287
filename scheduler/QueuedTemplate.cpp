#include "scheduler/QueuedTemplate.h"

#include "mailcore/schedule/SendQueue.h"
#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderLock.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>

namespace Tavrels {

QueuedTemplate::QueuedTemplate(const Mailcore::DataPaths& paths, const QString& name,
                               const Mailcore::SendLog& log)
    : paths_(paths), journals_(paths.DataPath), name_(name), queuedName_(name), log_(log) {}

void QueuedTemplate::Identify() {
    id_ = Mailcore::TemplateId::Ensure(paths_.psTemplatesPath, name_).value_or(QString());
    // A run cut off before templates had ids goes on where it was.
    journal_ = id_.isEmpty() ? Mailcore::SendJournal(journals_.NamedPath(name_))
                             : journals_.Take(name_, id_);
}

void QueuedTemplate::Claim() {
    if (journal_.Read().done)
        journal_.Remove();
    // A journal that cannot be begun is told by the delivery, which then sends nothing.
    journal_.Begin();
    claimed_ = true;
}

bool QueuedTemplate::Here() const {
    const QString head = Mailcore::TemplateReader(paths_.psTemplatesPath).HeadFile(name_);
    if (head.isEmpty() || !(QFileInfo(head).exists() || QFileInfo(head).isSymLink()))
        return false;
    const auto document = Platform::IniFile::Load(head);
    return id_.isEmpty() || !document || Mailcore::TemplateId::Of(*document) == id_;
}

QueuedTemplate::Where QueuedTemplate::Follow() {
    if (deleted_)
        return Where::Deleted;
    // Without a journal written there is nothing to follow: the run sends nothing more anyway.
    if (!claimed_ || !journal_.Failure().isEmpty())
        return Where::Here;
    if (Here())
        return Where::Here;
    // A change of the folder cut short is completed (or undone) first.
    const Platform::FolderLock lock(paths_.psTemplatesPath);
    Platform::AtomicFileGroup::Recover(paths_.psTemplatesPath);
    if (Here())
        return Where::Here;
    const auto found = Mailcore::TemplateId::Find(
        paths_.psTemplatesPath, id_,
        Mailcore::SendQueue(paths_.QueuesFile).Names().value_or(QStringList()));
    if (found) {
        log_.Append(QStringLiteral("Notice: \"%1\" was renamed \"%2\" while it was sent; the "
                                   "run goes on under the new name.")
                        .arg(name_, *found));
        name_ = *found;
        return Where::Renamed;
    }
    log_.Append(QStringLiteral("Notice: \"%1\" was deleted while it was sent; the run ends after "
                               "the message in hand.")
                    .arg(name_));
    deleted_ = true;
    return Where::Deleted;
}

bool QueuedTemplate::RemoveJournal() const {
    // Found by the id (or the name, before ids), the journal is this run's: also one a delete by
    // another program left.
    return journal_.Remove();
}

} // namespace Tavrels
