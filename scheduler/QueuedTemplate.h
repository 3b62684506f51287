#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/schedule/QueuedRunJournals.h"
#include "mailcore/sending/SendJournal.h"
#include "mailcore/sending/SendLog.h"

#include <QString>

namespace Tavrels {

// The queued template a run sends, followed by its journal: the Templates Manager moves the
// journal with a rename and removes it with a delete, under the templates folder's lock, so the
// run goes on under the new name, or ends after the message in hand, and says which in the log.
class QueuedTemplate {
public:
    enum class Where { Here, Renamed, Deleted };

    QueuedTemplate(const Mailcore::DataPaths& paths, const QString& name,
                   const Mailcore::SendLog& log);

    // The name the template has now.
    const QString& Name() const { return name_; }
    const Mailcore::SendJournal& Journal() const { return journal_; }

    // Called under the templates folder's lock, with the template just read: the journal is
    // begun (a finished run's first cleared), so that a rename from now on takes it along.
    void Claim();

    // Where the template is now; a rename or a delete is logged the first time it is seen.
    Where Follow();
    bool Deleted() const { return deleted_; }

    // Removes the journal where the template's rename put it; true when none of it is left.
    bool RemoveJournal() const;

private:
    // The template's head file is there under its current name.
    bool HeadHere() const;

    Mailcore::DataPaths paths_;
    Mailcore::QueuedRunJournals journals_;
    QString name_;
    const Mailcore::SendLog& log_;
    Mailcore::SendJournal journal_;
    bool claimed_ = false;
    bool deleted_ = false;
};

} // namespace Tavrels
