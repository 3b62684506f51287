#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/schedule/QueuedRunJournals.h"
#include "mailcore/sending/SendJournal.h"
#include "mailcore/sending/SendLog.h"

#include <QString>

namespace Tavrels {

// The queued template a run sends, followed by its id (TemplateId): a rename, in the Templates
// Manager or by moving the files, only renames the run, which goes on under the new name; a
// delete ends it after the message in hand. The log says which.
class QueuedTemplate {
public:
    enum class Where { Here, Renamed, Deleted };

    QueuedTemplate(const Mailcore::DataPaths& paths, const QString& name,
                   const Mailcore::SendLog& log);

    // The name the template has now, and the one it was queued under.
    const QString& Name() const { return name_; }
    const QString& QueuedName() const { return queuedName_; }
    const Mailcore::SendJournal& Journal() const { return journal_; }

    // Called under the templates folder's lock, with the template just read: it gets its id when
    // it has none, and its run's journal is found by it (by the name, as before ids, for a head
    // that cannot take one).
    void Identify();
    // Then, still under the lock: the journal is begun (a finished run's first cleared), so that
    // from now on the run follows the template.
    void Claim();

    // Where the template is now; a rename or a delete is logged the first time it is seen.
    Where Follow();
    bool Deleted() const { return deleted_; }

    // Removes the run's journal; true when none of it is left.
    bool RemoveJournal() const;

private:
    // The template is there under its current name: its head carries the id (or, without an
    // id, is there). Also when the head is there but cannot be read: unknown is not gone.
    bool Here() const;

    Mailcore::DataPaths paths_;
    Mailcore::QueuedRunJournals journals_;
    QString name_;
    QString queuedName_;
    QString id_;
    const Mailcore::SendLog& log_;
    Mailcore::SendJournal journal_;
    bool claimed_ = false;
    bool deleted_ = false;
};

} // namespace Tavrels
