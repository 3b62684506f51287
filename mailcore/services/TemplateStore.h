#pragma once

#include "mailcore/schedule/QueuedRunJournals.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Mailcore {

// A saved template as one thing with one owner: its line in the templates list, its head,
// content and schedule files, its line in the scheduler's queue and its run's journal, renamed
// and deleted together as one change of the templates folder (AtomicFileGroup, under the
// folder's lock), so that a failure or a kill at any point leaves the old template whole or the
// new one. A run follows its template by its id (TemplateId), which a rename keeps. A name that
// is not safe as a file name reaches no file; its list line may still go.
class TemplateStore {
public:
    // The scheduler's journals lie beside its queue file.
    TemplateStore(QString templatesPath, QString listFile, QString queueFile);

    // The name a typed answer gives: blanks at both ends and the characters \ / : * ? " < > |
    // removed.
    static QString CleanName(const QString& answer);

    // Why a rename to newName is refused: "TEMP_NOT_CHANGE" for the old name itself,
    // "NAME_TOO_LONG" for a name too long for its files, "SENDER_EXISTS" for the name of
    // another template, letter case and blanks ignored.
    static std::optional<QString> RenameRefusal(const QString& oldName, const QString& newName,
                                                const QStringList& names);

    // Removes the template's files, every list and queue line equal to the name and its run's
    // journal. Nothing when done, else the file that could not be changed; all then stay as
    // they were.
    std::optional<QString> Delete(const QString& name) const;

    // Moves the files, never over an existing file, rewrites the list (the old lines out, the
    // new name last) and the queue (the new name where the old one stood). The template keeps
    // its id, so its run's journal stays its own. Nothing when done, else the file that could
    // not be changed; all then stay as they were.
    std::optional<QString> Rename(const QString& oldName, const QString& newName) const;

    // The names the list holds now; none for a missing list. Nothing for a list that is there
    // but cannot be read or is refused, which unreadable (when given) then names with the reason.
    std::optional<QStringList> Stored(QString* unreadable = nullptr) const;
    // The same of the list of a templates folder, a change cut short there completed first.
    static std::optional<QStringList> Stored(const QString& templatesPath, const QString& listFile,
                                             QString* unreadable);

    // head_, content_ and sche_ file of the name; empty texts for an unsafe name.
    QStringList Files(const QString& name) const;

private:
    // The path of a file of the data folder as a step of the templates folder's group names it.
    QString Step(const QString& path) const;

    QString path_;
    QString list_;
    QString queue_;
    QueuedRunJournals journals_;
};

} // namespace Mailcore
