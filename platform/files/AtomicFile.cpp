/*
 * Writes files so that readers see either the whole old contents or the whole new ones. Each
 * writer first resolves symbolic links to the real path and takes a lock on that path's folder.
 * Replace, Copy and Update stage the new bytes in a temp file in the same folder, rename it over
 * the target and then fsync the folder so the rename is durable. Append goes through Appender
 * under the same lock. RemoveStale deletes leftover temp files whose lock is free.
 */
#include "platform/files/AtomicFile.h"

#include "platform/files/AtomicFileAppender.h"
#include "platform/files/FolderLock.h"
#include "platform/files/StagedFile.h"
#include "platform/files/StoredFile.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The whole replacement of path, which is already resolved and whose folder lock is held.
bool replaceResolved(const QString& path, const QByteArray& bytes, AtomicFile::NewFileMode mode) {
    // Temp names start with TempPrefix, which RemoveStale looks for.
    const QString prefix =
        QLatin1String(AtomicFile::TempPrefix) + QFileInfo(path).fileName() + u'.';
    auto staged = StagedFile::Write(path, prefix, bytes, mode);
    if (!staged || !staged->RenameOverTarget())
        return false;
    AtomicFile::SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

// readable is true when the file was read or is absent. An absent file gives nullopt, so the edit
// builds from nothing.
std::optional<QByteArray> readCurrent(const QString& path, bool& readable) {
    auto read = StoredFile::Read(path, StoredFile::Kind::Record);
    readable = read.Ok() || read.status == StoredFile::Status::Missing;
    if (!read.Ok())
        return std::nullopt;
    return std::move(read.bytes);
}

} // namespace

QString AtomicFile::Resolve(const QString& fileName) {
    QFileInfo info(fileName);
    // Follows at most 40 links, so a cycle ends the loop, and then takes whatever path was
    // reached.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    // cleanPath drops "." and ".." parts.
    return QDir::cleanPath(info.absoluteFilePath());
}

QString AtomicFile::LockedFolder(const QString& fileName) {
    return QFileInfo(Resolve(fileName)).absolutePath();
}

bool AtomicFile::Replace(const QString& fileName, const QByteArray& bytes, NewFileMode mode) {
    const QString path = Resolve(fileName);
    const FolderLock lock(LockedFolder(path), false);
    // Without the lock nothing is written and false is returned.
    return lock.IsHeld() && replaceResolved(path, bytes, mode);
}

bool AtomicFile::Copy(const QString& source, const QString& target, NewFileMode mode) {
    struct stat status {};
    // The source is opened before the lock is taken and closed whatever happens.
    const int fd = StoredFile::Open(source, StoredFile::Kind::Copied, status);
    if (fd < 0)
        return false;
    const QString path = Resolve(target);
    const QString folder = LockedFolder(path);
    const FolderLock lock(folder, false);
    const QString prefix =
        QLatin1String(AtomicFile::TempPrefix) + QFileInfo(path).fileName() + u'.';
    auto staged = lock.IsHeld() ? StagedFile::Copy(path, prefix, fd, mode) : std::nullopt;
    ::close(fd);
    if (!staged || !staged->RenameOverTarget())
        return false;
    SyncFolder(folder);
    return true;
}

bool AtomicFile::Update(const QString& fileName, const Edit& edit, NewFileMode mode) {
    const QString path = Resolve(fileName);
    // The lock is held across the read, the edit and the rename, so no other locked writer changes
    // the file in between.
    const FolderLock lock(LockedFolder(path));
    if (!lock.IsHeld())
        return false;
    bool readable = true;
    const std::optional<QByteArray> current = readCurrent(path, readable);
    if (!readable)
        return false; // an unreadable file is never replaced by one built from nothing
    // An edit returning nullopt cancels the update and gives false.
    const std::optional<QByteArray> next = edit(current);
    return next && replaceResolved(path, *next, mode);
}

bool AtomicFile::Append(const QString& fileName, const QByteArray& bytes, Durability durability) {
    const QString path = Resolve(fileName);
    // The lock file is made if need be: a folder's first rewrite by rename (an import of logs)
    // must not slip in between an append's open and its write.
    const FolderLock lock(LockedFolder(path));
    return lock.IsHeld() && Appender(path).Append(bytes, durability);
}

bool AtomicFile::Sync(const QString& fileName) {
    const int fd = ::open(QFile::encodeName(Resolve(fileName)).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fdatasync flushes the data but not every piece of metadata.
    const bool ok = ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

void AtomicFile::SyncFolder(const QString& folder) {
    // Failures are ignored.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void AtomicFile::RemoveStale(const QString& folder) {
    const QDir dir(folder);
    // Picked by prefix: a wildcard filter would compile a regular expression, a cost at every
    // program's start.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1String(TempPrefix)))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // O_NOFOLLOW skips a symbolic link that carries the prefix.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Non-blocking: a temp file whose flock another process holds is kept.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace Platform
