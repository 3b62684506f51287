#pragma once

#include "mailcore/sending/SendJournalFolder.h"

#include <QString>

namespace Mailcore {

// The scheduler's journals of its queued templates' runs, one per template, found by the
// template's name. A journal belongs to its template, not to the name: a rename in the Templates
// Manager moves it to the new name and a delete removes it, under the templates folder's lock
// and together with the queue's line, so a run cut off before is taken up under the new name
// and never sent afresh; a run going on finds where its journal went.
class QueuedRunJournals {
public:
    explicit QueuedRunJournals(const QString& dataPath);

    SendJournalFolder Folder() const { return folder_; }
    SendJournal For(const QString& name) const;
    QString PathOf(const QString& name) const;

    // Moves the journal of oldName to newName, over one a deleted template may have left.
    // True when it moved or there was none.
    bool Rename(const QString& oldName, const QString& newName) const;
    // True when no journal of the name is left.
    bool Remove(const QString& name) const;

private:
    static QString Key(const QString& name);

    SendJournalFolder folder_;
};

} // namespace Mailcore
