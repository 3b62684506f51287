#pragma once

#include "mailcore/sending/SendJournalFolder.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Mailcore {

// The scheduler's journals of its queued templates' runs, one per template, found by the
// template's id (TemplateId), so that a run follows its template through any rename, made in
// the Templates Manager or by moving the files, and is never sent afresh under a new name. A
// delete removes the journal with the template's files (TemplateStore).
class QueuedRunJournals {
public:
    explicit QueuedRunJournals(const QString& dataPath);

    SendJournalFolder Folder() const { return folder_; }
    // The journal of the template with the id.
    SendJournal For(const QString& id) const;
    QString PathOf(const QString& id) const;
    // Where a version before ids kept the journal of the template of the name.
    QString NamedPath(const QString& name) const;
    // The journal of a queued template: by its head's id, or where a version before ids kept it.
    SendJournal Of(const QString& templatesPath, const QString& name) const;
    // Every journal that may be the run of the queued template of the name: by its head's id,
    // and under its name (a run before ids, or one whose id another head carries). Nothing when
    // the head is there but cannot be read: its run's journal is not known.
    std::optional<QStringList> Candidates(const QString& templatesPath, const QString& name) const;
    // The journal of the run of the template of the name and the id. One a version before ids
    // kept under the name is moved to the id first, unless the id has one; one that cannot be
    // read, or moved, stays and is the run's (refused by its name).
    SendJournal Take(const QString& name, const QString& id) const;

private:
    SendJournalFolder folder_;
};

} // namespace Mailcore
