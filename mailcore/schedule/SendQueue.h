#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Mailcore {

// The scheduler's queue file: one due template name per line, in the order they fell due.
// Appends add a line; removals rewrite the whole file and rename it into place. A failed write
// is passed over, or ends the program under "/D".
class SendQueue {
public:
    explicit SendQueue(QString fileName);

    // The names as they stand; none for a missing or empty file. Nothing for one that cannot
    // be read or is refused, which unreadable (when given) then names: it is not known to hold
    // none.
    std::optional<QStringList> Names(QString* unreadable = nullptr) const;
    // Appends the name unless a line equal to it is there already.
    void Add(const QString& name) const;
    // Removes every line equal to the name; a missing queue holds none.
    void Remove(const QString& name) const;
    // Every line equal to oldName becomes newName (one line, where the first stood), under
    // the folder's lock, so the queue follows a template the user renamed.
    void Rename(const QString& oldName, const QString& newName) const;

private:
    QString file_;
};

} // namespace Mailcore
