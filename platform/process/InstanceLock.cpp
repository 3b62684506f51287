#include "platform/process/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform {

namespace {

struct flock WholeFile(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return range;
}

// The process id of the lock's holder; 0 when nobody holds it, -1 when that cannot be told.
qint64 HolderId(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    struct flock range = WholeFile(F_WRLCK);
    const int result = ::fcntl(fd, F_GETLK, &range);
    ::close(fd);
    if (result != 0)
        return -1;
    return range.l_type == F_UNLCK ? 0 : range.l_pid;
}

} // namespace

InstanceLock::InstanceLock(const QString& program, const QString& key)
    : InstanceLock(PathFor(program, key)) {}

InstanceLock::InstanceLock(const QString& path) : path_(path) {}

InstanceLock::~InstanceLock() {
    Unlock();
}

QString InstanceLock::PathFor(const QString& program, const QString& key) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (key.isEmpty())
        return folder + u'/' + program + QStringLiteral(".lock");
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(key).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return folder + u'/' + program + u'-' + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

bool InstanceLock::TryLock() {
    if (fd_ >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The record lock names its holder; the flock, which a QLockFile of an earlier version holds
    // too, keeps such a copy from running beside this one.
    struct flock range = WholeFile(F_WRLCK);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fcntl(fd, F_SETLK, &range) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::Unlock() {
    // Closing the file gives the lock up; the file stays for the next holder.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

ProcessHandle InstanceLock::Holder(const QString& path) {
    // The holder may end and its id go to another process between the look and the opening:
    // the handle counts only when the same id holds the lock after it was opened.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const qint64 pid = HolderId(path);
        if (pid <= 0)
            return {};
        ProcessHandle process = ProcessHandle::Open(pid);
        if (process.Valid() && HolderId(path) == pid && !process.Ended())
            return process;
    }
    return {};
}

} // namespace Platform
