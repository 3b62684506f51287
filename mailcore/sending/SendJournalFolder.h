#pragma once

#include "mailcore/sending/SendJournal.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace Mailcore {

// The journals of one program's send runs, each named after its run's key: the main window's
// in data/journal/window, the scheduler's in data/journal/scheduler, so that neither program
// reads or clears the other's. A journal an earlier version kept in data/journal itself is
// moved in when its run is looked up.
class SendJournalFolder {
public:
    enum class Program { Window, Scheduler };

    // How long a stopped window run is offered to be taken up, counted from its last record.
    static constexpr int WindowKeptDays = 7;

    SendJournalFolder(const QString& dataPath, Program program);

    const QString& Path() const { return path_; }

    // The journal of the run named by key.
    SendJournal For(const QString& key) const;
    // Where that journal lies, without looking for one an earlier version left.
    QString PathOf(const QString& key) const;
    // Every journal the folder holds.
    QList<SendJournal> Journals() const;
    // Removes the journals whose last record is older than cutoff, here and those an earlier
    // version left in the shared folder.
    void RemoveOlderThan(const QDateTime& cutoff) const;

private:
    static QStringList JournalFiles(const QString& folder);

    QString shared_;
    QString path_;
};

} // namespace Mailcore
