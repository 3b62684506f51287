#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/schedule/QueuedRunJournals.h"
#include "mailcore/sending/SendJournal.h"
#include "mailcore/sending/SendLog.h"

#include <QString>

#include <optional>

namespace Tavrels {

// The queued template a run sends, followed by its id (TemplateId) and its head file: a rename,
// in the Templates Manager or by moving the files, keeps the file and only renames the run,
// which goes on under the new name, as does the queue line; a delete ends it after the message
// in hand, also when a copy carrying the same id is left (a copy is another file). The log says
// which. Two heads that carry one id are named in the log, and the journal goes to the one whose
// name it records.
class QueuedTemplate {
public:
    enum class Where { Here, Renamed, Deleted };

    QueuedTemplate(const Mailcore::DataPaths& paths, const QString& name,
                   const Mailcore::SendLog& log);

    // The name the template has now, and the one it was queued under.
    const QString& Name() const { return name_; }
    const QString& QueuedName() const { return queuedName_; }
    const Mailcore::SendJournal& Journal() const { return journal_; }

    // Called under the templates folder's lock, with the id of the head just read: it gets its
    // id when it has none, and its run's journal is found by it (by the name, as before ids, for a
    // head that cannot take one, or one whose id another head carries while the journal by the id
    // records another name).
    void Identify(const QString& read);
    // Then, still under the lock: the journal is begun (a finished run's first cleared) and
    // records the name, so that from now on the run follows the template.
    void Claim();

    // Where the template is now; a rename or a delete is logged the first time it is seen.
    Where Follow();
    bool Deleted() const { return deleted_; }

    // Removes the run's journal; true when none of it is left.
    bool RemoveJournal() const;

private:
    // The template is there under its current name: its head carries the id (or, without an
    // id, is there). Also when the head is there but cannot be read: unknown is not gone. The
    // head file is remembered, since a save replaces it.
    bool Here();
    // The name the run's head file has now, found among the heads that carry its id.
    std::optional<QString> Moved() const;
    void Renamed(const QString& name);

    Mailcore::DataPaths paths_;
    Mailcore::QueuedRunJournals journals_;
    QString name_;
    QString queuedName_;
    QString id_;
    QString headFile_;   // the head's device and inode when last seen under name_
    QString headFolder_; // and the templates folder's then
    const Mailcore::SendLog& log_;
    Mailcore::SendJournal journal_;
    bool claimed_ = false;
    bool deleted_ = false;
};

} // namespace Tavrels
