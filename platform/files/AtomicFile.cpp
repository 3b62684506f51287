#include "platform/files/AtomicFile.h"

#include "platform/files/FolderLock.h"
#include "platform/files/WriteFaults.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The file a path names, links followed, also when the file does not exist yet.
QString resolved(const QString& fileName) {
    QFileInfo info(fileName);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    return QDir::cleanPath(info.absoluteFilePath());
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (WriteFaults::NextFails()) {
            errno = EIO;
            return false;
        }
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

mode_t processUmask() {
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

// The whole replacement of path, which is already resolved and whose folder lock is held.
bool replaceResolved(const QString& path, const QByteArray& bytes, AtomicFile::NewFileMode mode) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QByteArray pattern = QFile::encodeName(folder + u'/' + QLatin1String(AtomicFile::TempPrefix) +
                                           info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::flock(fd, LOCK_EX); // tells RemoveStale that this file is still being written
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    mode_t newMode = exists ? (old.st_mode & 07777) : (0666 & ~processUmask());
    if (mode == AtomicFile::NewFileMode::OwnerOnly)
        newMode = 0600; // a secret's file is the user's alone, also after someone opened it
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, newMode) == 0;
    // Root rewriting a user's file leaves it the user's.
    if (ok && exists && ::geteuid() == 0)
        ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    ok = ok && ::fsync(fd) == 0 && ::rename(pattern.constData(), QFile::encodeName(path)) == 0;
    if (!ok)
        ::unlink(pattern.constData());
    ::close(fd);
    if (ok)
        AtomicFile::SyncFolder(folder);
    return ok;
}

std::optional<QByteArray> readCurrent(const QString& path, bool& readable) {
    QFile file(path);
    readable = true;
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        readable = false;
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

bool AtomicFile::Replace(const QString& fileName, const QByteArray& bytes, NewFileMode mode) {
    const QString path = resolved(fileName);
    const FolderLock lock(QFileInfo(path).absolutePath(), false);
    return lock.IsHeld() && replaceResolved(path, bytes, mode);
}

bool AtomicFile::Update(const QString& fileName, const Edit& edit, NewFileMode mode) {
    const QString path = resolved(fileName);
    const FolderLock lock(QFileInfo(path).absolutePath());
    if (!lock.IsHeld())
        return false;
    bool readable = true;
    const std::optional<QByteArray> current = readCurrent(path, readable);
    if (!readable)
        return false; // an unreadable file is never replaced by one built from nothing
    const std::optional<QByteArray> next = edit(current);
    return next && replaceResolved(path, *next, mode);
}

bool AtomicFile::Append(const QString& fileName, const QByteArray& bytes, Durability durability) {
    const QString path = resolved(fileName);
    const FolderLock lock(QFileInfo(path).absolutePath(), false);
    if (!lock.IsHeld())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const bool existed = ::access(name.constData(), F_OK) == 0;
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const off_t oldSize = ::lseek(fd, 0, SEEK_END);
    const bool ok =
        writeAll(fd, bytes) && (durability == Durability::Cached || ::fdatasync(fd) == 0);
    if (!ok && oldSize >= 0 && ::ftruncate(fd, oldSize) != 0)
        qWarning("could not take back a torn line");
    ::close(fd);
    if (!ok && !existed)
        ::unlink(name.constData()); // a failed first line leaves no empty file behind
    return ok;
}

bool AtomicFile::Sync(const QString& fileName) {
    const int fd = ::open(QFile::encodeName(resolved(fileName)).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

void AtomicFile::SyncFolder(const QString& folder) {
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
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace Platform
