#include "scheduler/QueuedTemplate.h"

#include "mailcore/schedule/SendQueue.h"
#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderIdentity.h"
#include "platform/files/FolderLock.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>

namespace Tavrels {

QueuedTemplate::QueuedTemplate(const Mailcore::DataPaths& paths, const QString& name,
                               const Mailcore::SendLog& log)
    : paths_(paths), journals_(paths.DataPath), name_(name), queuedName_(name), log_(log) {}

void QueuedTemplate::Identify(const QString& read) {
    // The id of the head just read: a head that cannot be read now has no id "" either.
    id_ = !read.isEmpty()
              ? read
              : Mailcore::TemplateId::Ensure(paths_.psTemplatesPath, name_).value_or(QString());
    headFile_ = Platform::FolderIdentity::DeviceAndInode(
        Mailcore::TemplateReader(paths_.psTemplatesPath).HeadFile(name_));
    headFolder_ = Platform::FolderIdentity::DeviceAndInode(paths_.psTemplatesPath);
    // A run cut off before templates had ids goes on where it was.
    if (id_.isEmpty()) {
        journal_ = Mailcore::SendJournal(journals_.NamedPath(name_));
        return;
    }
    journal_ = journals_.Take(name_, id_);
    const QStringList holders = Mailcore::TemplateId::Holders(paths_.psTemplatesPath, id_);
    if (holders.size() < 2)
        return;
    log_.Append(QStringLiteral("Notice: \"%1\" carry one id; a run follows none of them by it.")
                    .arg(holders.join(QStringLiteral("\", \""))));
    // The journal by the id is this template's when it records its head file (which a rename
    // keeps and a copy does not), or, where no head is that file any more (saved since), its
    // name; else this one's run is kept under its name.
    const Mailcore::SendJournal::Record run = journal_.Read();
    bool headHere = false;
    for (const QString& name : holders)
        headHere = headHere ||
                   Platform::FolderIdentity::DeviceAndInode(
                       Mailcore::TemplateId::HeadFile(paths_.psTemplatesPath, name)) == run.head;
    const bool ours = run.head.isEmpty() && run.name.isEmpty()
                          ? true
                          : (run.head == headFile_ || (!headHere && run.name == name_));
    if (!ours)
        journal_ = Mailcore::SendJournal(journals_.NamedPath(name_));
}

void QueuedTemplate::Claim() {
    if (journal_.Read().done)
        journal_.Remove();
    // A journal that cannot be begun is told by the delivery, which then sends nothing.
    if (journal_.Begin())
        journal_.Names(name_, id_, headFile_);
    claimed_ = true;
}

bool QueuedTemplate::Here() {
    const QString head = Mailcore::TemplateReader(paths_.psTemplatesPath).HeadFile(name_);
    if (head.isEmpty() || !(QFileInfo(head).exists() || QFileInfo(head).isSymLink()))
        return false;
    const QString file = Platform::FolderIdentity::DeviceAndInode(head);
    const auto document = Platform::IniFile::Load(head);
    if (!(id_.isEmpty() || !document || Mailcore::TemplateId::Of(*document) == id_))
        return false;
    // Saved meanwhile: the journal names the head file it is now.
    if (!file.isEmpty() && file != headFile_) {
        headFile_ = file;
        headFolder_ = Platform::FolderIdentity::DeviceAndInode(paths_.psTemplatesPath);
        if (claimed_)
            journal_.Names(name_, id_, headFile_);
    }
    return true;
}

std::optional<QString> QueuedTemplate::Moved() const {
    if (headFile_.isEmpty())
        return std::nullopt;
    // In a copy of the folder put in its place every file is another: the id alone tells,
    // where one head carries it.
    if (Platform::FolderIdentity::DeviceAndInode(paths_.psTemplatesPath) != headFolder_) {
        const QStringList holders = Mailcore::TemplateId::Holders(paths_.psTemplatesPath, id_);
        return holders.size() == 1 && !id_.isEmpty() ? std::optional(holders.first())
                                                     : std::nullopt;
    }
    // By the file itself: a copy carries the id too, but is another file. A head found that
    // cannot be read is not known to be another template's.
    for (const QString& name : Mailcore::TemplateId::HeadNames(paths_.psTemplatesPath)) {
        const QString head = Mailcore::TemplateId::HeadFile(paths_.psTemplatesPath, name);
        if (Platform::FolderIdentity::DeviceAndInode(head) != headFile_)
            continue;
        const auto document = Platform::IniFile::Load(head);
        if (!document || Mailcore::TemplateId::Of(*document) == id_)
            return name;
    }
    return std::nullopt;
}

void QueuedTemplate::Renamed(const QString& name) {
    log_.Append(QStringLiteral("Notice: \"%1\" was renamed \"%2\" while it was sent; the "
                               "run goes on under the new name.")
                    .arg(name_, name));
    // The queue line goes with the run, so a template written later under the old name is not
    // sent unless something queues it.
    Mailcore::SendQueue(paths_.QueuesFile).Rename(name_, name);
    name_ = name;
    journal_.Names(name_, id_, headFile_);
}

QueuedTemplate::Where QueuedTemplate::Follow() {
    if (deleted_)
        return Where::Deleted;
    // Without a journal begun there is nothing to follow. One that failed is still followed: a
    // delete removes its journal, and the run that then cannot write it ends as deleted.
    if (!claimed_)
        return Where::Here;
    if (Here())
        return Where::Here;
    // A change of the folder cut short is completed (or undone) first.
    const Platform::FolderLock lock(paths_.psTemplatesPath);
    Platform::AtomicFileGroup::Recover(paths_.psTemplatesPath);
    if (Here())
        return Where::Here;
    if (const auto found = Moved()) {
        Renamed(*found);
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
