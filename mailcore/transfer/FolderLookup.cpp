/*
 * Resolves names one path element at a time, preferring the exact name and falling back to a match
 * that ignores letter case.
 */
#include "mailcore/transfer/FolderLookup.h"

#include <QDir>
#include <QFileInfo>

namespace Mailcore {

QString FolderLookup::Child(const QString& folder, const QString& name) {
    const QString exact = folder + u'/' + name;
    // isSymLink is tested too because exists follows links, so a dangling link would otherwise be
    // missed and searched for by case.
    if (QFileInfo(exact).exists() || QFileInfo(exact).isSymLink())
        return exact;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Entries come sorted by name, so when several differ only in case, the first in that order
    // wins.
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + entry;
    }
    return {};
}

QString FolderLookup::Path(const QString& root, const QString& relative, QString* linkMet) {
    QString path = root;
    for (const QString& name : relative.split(u'/', Qt::SkipEmptyParts)) {
        // The root itself may be a link. Each element below it is checked before the walk descends
        // into it.
        if (path != root && QFileInfo(path).isSymLink()) {
            if (linkMet)
                *linkMet = path;
            return {};
        }
        path = Child(path, name);
        if (path.isEmpty())
            return {};
    }
    return path;
}

} // namespace Mailcore
