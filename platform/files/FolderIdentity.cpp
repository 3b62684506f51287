/*
 * Names a folder by what it is. ResolvedPath canonicalises the deepest existing ancestor and keeps
 * the missing tail, while DeviceAndInode and Owner read stat, which follows links.
 */
#include "platform/files/FolderIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Platform {

namespace {

bool Stat(const QString& path, struct stat& status) {
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

QString FolderIdentity::ResolvedPath(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // Walks up until a part exists; for example, /home/u/new/a, with /home/u a link to /data/u and
    // new missing, ends as /data/u/new/a.
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath()) {
        rest = u'/' + QFileInfo(existing).fileName() + rest;
        existing = QFileInfo(existing).path();
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

QString FolderIdentity::DeviceAndInode(const QString& path) {
    struct stat status {};
    if (path.isEmpty() || !Stat(path, status))
        return {};
    // Both numbers are widened to 64 bits before they are printed.
    return QString::number(quint64(status.st_dev)) + u':' + QString::number(quint64(status.st_ino));
}

qint64 FolderIdentity::Owner(const QString& path) {
    struct stat status {};
    if (path.isEmpty() || !Stat(path, status))
        return -1;
    return qint64(status.st_uid);
}

} // namespace Platform
