/*
 * Keeps the scheduler's queue file of template names through the line-file helpers, and passes
 * each failed write to ErrorPolicy::Check with a text naming the template and the file.
 */
#include "mailcore/schedule/SendQueue.h"

#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/schedule/LineFile.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace Mailcore {

SendQueue::SendQueue(QString fileName) : file_(std::move(fileName)) {}

std::optional<QStringList> SendQueue::Names(QString* unreadable) const {
    QString why;
    const auto names = LineFile::Read(file_, &why);
    // A missing file leaves why empty and counts as an empty queue.
    if (names || why.isEmpty())
        return names.value_or(QStringList());
    if (unreadable)
        *unreadable = why;
    return std::nullopt;
}

void SendQueue::Add(const QString& name) const {
    const Fundal::TxtFile txt;
    // A name that is already queued is not appended again.
    if (!txt.FindLine(file_, name))
        ErrorPolicy::Check(txt.AppendLine(file_, name),
                           QStringLiteral("add %1 to %2").arg(name, file_));
}

void SendQueue::Remove(const QString& name) const {
    if (!QFileInfo::exists(file_))
        return;
    ErrorPolicy::Check(Fundal::TxtFile().DeleteLine(file_, name),
                       QStringLiteral("remove %1 from %2").arg(name, file_));
}

void SendQueue::Rename(const QString& oldName, const QString& newName) const {
    if (!QFileInfo::exists(file_))
        return;
    const bool renamed = Fundal::LineFile::Edit(file_, [&](QStringList& lines, qint32) {
        const qsizetype first = lines.indexOf(oldName);
        if (first < 0)
            return true;
        // For ["A", "Old", "B", "Old"] renamed to "New": first is 1, the removal leaves ["A",
        // "B"], and "New" goes in at 1. If "New" was queued already, the old lines just vanish.
        lines.removeAll(oldName);
        if (!lines.contains(newName))
            lines.insert(std::min(first, lines.size()), newName);
        return true;
    });
    ErrorPolicy::Check(renamed,
                       QStringLiteral("rename %1 to %2 in %3").arg(oldName, newName, file_));
}

} // namespace Mailcore
