#include "platform/process/InstanceLock.h"

#include "platform/files/CreationGate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

struct flock WholeFile(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return range;
}

QString Reason(const QString& path, int error) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// The process id of the lock's holder; 0 when nobody holds it, -1 when that cannot be told.
qint64 HolderId(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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

InstanceLock::InstanceLock(const QString& path, Parents parents) : path_(path), parents_(parents) {}

InstanceLock::~InstanceLock() {
    Unlock();
}

QString InstanceLock::Folder() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("/Zelo/locks");
}

QString InstanceLock::PathFor(const QString& program, const QString& key) {
    const QString folder = Folder();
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
    error_.clear();
    if (!OwnFolder())
        return false;
    const int fd = OpenOwnFile();
    if (fd < 0)
        return false;
    // The record lock names its holder; the flock, which a QLockFile of an earlier version holds
    // too, keeps such a copy from running beside this one.
    struct flock range = WholeFile(F_WRLCK);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fcntl(fd, F_SETLK, &range) != 0) {
        if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EACCES)
            error_ = Reason(path_, errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool InstanceLock::OwnFolder() {
    const QString folder = QFileInfo(path_).absolutePath();
    const QByteArray name = QFile::encodeName(folder);
    if (parents_ == Parents::Make)
        QDir().mkpath(QFileInfo(folder).absolutePath());
    if (!QFileInfo(folder).isDir() &&
        (!CreationGate::Allows(folder) || ::mkdir(name.constData(), 0700) != 0) &&
        errno != EEXIST) {
        error_ = Reason(folder, errno);
        return false;
    }
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        error_ = Reason(folder, errno);
        return false;
    }
    // Another user who may write to the folder could put a file of theirs in the lock's place.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error_ = folder + QStringLiteral(": not a folder of this user's that only it may write to");
        return false;
    }
    return true;
}

int InstanceLock::OpenOwnFile() {
    // Not blocking: something else than a file in the lock's place must not hold up the start.
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK |
                              (CreationGate::Allows(path_) ? O_CREAT : 0),
                          0600);
    if (fd < 0) {
        error_ = Reason(path_, errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error_ = Reason(path_, errno);
    } else if (!S_ISREG(status.st_mode)) {
        error_ = path_ + QStringLiteral(": not a regular file");
    } else if (status.st_uid != ::geteuid()) {
        error_ = path_ + QStringLiteral(": owned by user %1, not by this user (%2)")
                             .arg(status.st_uid)
                             .arg(::geteuid());
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

bool InstanceLock::AtPath() const {
    struct stat held {};
    struct stat now {};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 &&
           ::lstat(QFile::encodeName(path_).constData(), &now) == 0 && held.st_dev == now.st_dev &&
           held.st_ino == now.st_ino;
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
        if (!process.Valid())
            continue;
        const bool ours = process.SameUser();
        if (HolderId(path) == pid && !process.Ended())
            return ours ? std::move(process) : ProcessHandle();
    }
    return {};
}

} // namespace Platform
