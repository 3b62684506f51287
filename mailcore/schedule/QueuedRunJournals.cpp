#include "mailcore/schedule/QueuedRunJournals.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace Mailcore {

QueuedRunJournals::QueuedRunJournals(const QString& dataPath)
    : folder_(dataPath, SendJournalFolder::Program::Scheduler) {}

QString QueuedRunJournals::Key(const QString& name) {
    return QStringLiteral("A\t") + name;
}

SendJournal QueuedRunJournals::For(const QString& name) const {
    return folder_.For(Key(name));
}

QString QueuedRunJournals::PathOf(const QString& name) const {
    return folder_.PathOf(Key(name));
}

bool QueuedRunJournals::Rename(const QString& oldName, const QString& newName) const {
    // Through For: one an earlier version kept in the shared folder is moved in first.
    const QString from = For(oldName).Path();
    if (!QFileInfo(from).isFile())
        return true;
    // rename(2): the file a running scheduler holds open goes along, and replaces in one step
    // what a deleted template of the new name may have left.
    return std::rename(QFile::encodeName(from).constData(),
                       QFile::encodeName(PathOf(newName)).constData()) == 0;
}

bool QueuedRunJournals::Remove(const QString& name) const {
    return For(name).Remove();
}

} // namespace Mailcore
