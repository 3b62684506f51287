/*
 * Names the archive folder for a sending mode, empties its files, and picks an unused archive name
 * in it. IsReal guards cleaning so that an empty or relative path is never touched.
 */
#include "mailcore/sending/ZipsFolder.h"

#include <QDir>
#include <QFile>

namespace Mailcore {

ZipsFolder::ZipsFolder(QString path) : path_(std::move(path)) {}

ZipsFolder ZipsFolder::ForMode(const QString& zipsPath, const QString& mode) {
    // Any mode other than "A", or an empty path, keeps the path as given, so an empty path stays
    // empty and is not real.
    if (mode == u"A" && !zipsPath.isEmpty())
        return ZipsFolder(zipsPath + u'/' + QString::fromLatin1(SchedulerSubFolder));
    return ZipsFolder(zipsPath);
}

bool ZipsFolder::IsReal() const {
    return !path_.isEmpty() && QDir::isAbsolutePath(path_);
}

void ZipsFolder::Clean() const {
    // An empty or relative path cleans nothing, so the working directory is never emptied.
    if (!IsReal())
        return;
    const QDir dir(path_);
    // Unlinking needs no write permission on the file itself, so read-only files go too.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

QString ZipsFolder::FreeArchivePath(const QString& itemName) const {
    const QString first = path_ + u'/' + itemName + u".zip";
    if (!QFile::exists(first))
        return first;
    // The number is put before the name. With "a.zip" and "0a.zip" taken, "1a.zip" is returned.
    for (int k = 0; k <= MaxNumber; ++k) {
        const QString numbered = path_ + u'/' + QString::number(k) + itemName + u".zip";
        if (!QFile::exists(numbered))
            return numbered;
    }
    return first;
}

} // namespace Mailcore
