/*
 * Locks a folder for one program by its device and inode. Take reads that identity, flocks the
 * folder's own descriptor when the hold is FileAndFolder, and then takes an InstanceLock on a file
 * named after the identity. After each step it checks that the same folder still stands at the
 * path, and starts over, at most three times, when it does not. Release drops the file lock, the
 * folder descriptor and the identity together.
 */
#include "platform/process/FolderInstanceLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The folder's device and inode as "device-inode"; empty with error set when it cannot be
// looked at (ENOENT or ENOTDIR: there is none).
QString IdentityOf(const struct stat& status) {
    return QString::number(quint64(status.st_dev)) + u'-' + QString::number(quint64(status.st_ino));
}

QString Identity(const QString& folder, int& error) {
    struct stat status {};
    // stat follows links, so a link to the folder yields the folder's own identity.
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0) {
        error = errno;
        return {};
    }
    error = 0;
    return IdentityOf(status);
}

bool Missing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

QString LockFile(const QString& folder, const QString& program, const QString& identity) {
    // Folder "/d", program "p" and identity "2049-131" give "/d/.corvimo-locks/p-2049-131.lock".
    return folder + u'/' + QLatin1String(FolderInstanceLock::FolderName) + u'/' + program + u'-' +
           identity + QStringLiteral(".lock");
}

} // namespace

FolderInstanceLock::FolderInstanceLock(QString folder, QString program, Hold hold)
    : folder_(std::move(folder)), program_(std::move(program)), hold_(hold) {}

FolderInstanceLock::~FolderInstanceLock() {
    Release();
}

void FolderInstanceLock::Release() {
    lock_.reset();
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = -1;
    identity_.clear();
}

int FolderInstanceLock::LockFolder(const QString& identity) {
    // The folder is opened and then checked with fstat, so a folder swapped in between the
    // caller's stat and this open is not locked by mistake.
    const int fd = ::open(QFile::encodeName(folder_).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || IdentityOf(status) != identity) {
        if (fd >= 0)
            ::close(fd);
        return -1; // gone or replaced meanwhile: looked at again
    }
    // EWOULDBLOCK means another process holds the flock; it leaves error_ empty, which Take reads
    // as HeldElsewhere.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            error_ = folder_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool FolderInstanceLock::HeldAtPath() const {
    int error = 0;
    // A missing folder gives an empty identity, which differs from any held one.
    return Locked() && Identity(folder_, error) == identity_;
}

bool FolderInstanceLock::OtherAtPath() const {
    int error = 0;
    const QString identity = Identity(folder_, error);
    return Locked() && !identity.isEmpty() && identity != identity_;
}

bool FolderInstanceLock::RemakeFile(bool withFolder) {
    // Without withFolder its lock folder is not made again: the folder may be on its way out.
    return Locked() &&
           (withFolder ||
            QFileInfo(QFileInfo(LockFile(folder_, program_, identity_)).path()).isDir()) &&
           KeepFile();
}

bool FolderInstanceLock::KeepFile() {
    // KeepFile expects a held lock_; Take and RemakeFile, its only callers, check Locked() first.
    if (lock_->AtPath())
        return true;
    auto again = std::make_unique<InstanceLock>(LockFile(folder_, program_, identity_),
                                                InstanceLock::Parents::MustExist);
    // The new InstanceLock replaces the old one only once it holds, and dropping the old one
    // closes that file's descriptor.
    if (again->TryLock()) {
        lock_ = std::move(again);
        return true;
    }
    // One that cannot be made again only names the holder less well while the folder itself
    // is locked; another process that took it is another copy.
    return again->Error().isEmpty() ? false : hold_ == Hold::FileAndFolder;
}

FolderInstanceLock::State FolderInstanceLock::Take() {
    error_.clear();
    // A folder swapped in while its lock was taken is looked at again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int error = 0;
        const QString identity = Identity(folder_, error);
        if (identity.isEmpty()) {
            if (Missing(error))
                return State::NoFolder;
            error_ = folder_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
            return State::Unusable;
        }
        // The folder already held costs this one look. With FileAndFolder its flock keeps it;
        // otherwise the lock file must still be held or be taken again, and if it is neither,
        // everything is released.
        if (identity == identity_ && Locked()) {
            if (hold_ == Hold::FileAndFolder || KeepFile())
                return State::Held;
            Release();
            return State::HeldElsewhere;
        }
        int folderFd = -1;
        if (hold_ == Hold::FileAndFolder) {
            folderFd = LockFolder(identity);
            if (folderFd < 0) {
                if (!error_.isEmpty())
                    return State::Unusable;
                // No flock and no error: a different folder now at the path is looked at again,
                // while the same folder is held by another process.
                if (Identity(folder_, error) != identity)
                    continue;
                return State::HeldElsewhere;
            }
        }
        auto next = std::make_unique<InstanceLock>(LockFile(folder_, program_, identity),
                                                   InstanceLock::Parents::MustExist);
        const bool locked = next->TryLock();
        // The identity is checked again after the file lock, since the folder may have been
        // replaced while it was taken; on continue, next goes out of scope and gives up any lock
        // it took.
        if (!locked || Identity(folder_, error) != identity) {
            if (folderFd >= 0)
                ::close(folderFd);
            if (Identity(folder_, error) != identity)
                continue; // gone or replaced meanwhile
            if (next->Error().isEmpty())
                return State::HeldElsewhere;
            error_ = next->Error();
            return State::Unusable;
        }
        // The old lock is dropped only now, once the new folder's lock is held, so no moment
        // passes holding neither.
        Release();
        lock_ = std::move(next);
        folderFd_ = folderFd;
        identity_ = identity;
        return State::Held;
    }
    error_ = folder_ + QStringLiteral(": replaced again and again while its lock was taken");
    return State::Unusable;
}

QString FolderInstanceLock::PathFor(const QString& folder, const QString& program) {
    int error = 0;
    const QString identity = Identity(folder, error);
    return identity.isEmpty() ? QString() : LockFile(folder, program, identity);
}

ProcessHandle FolderInstanceLock::Holder(const QString& folder, const QString& program) {
    const QString path = PathFor(folder, program);
    // A missing or unreadable folder gives an empty path, and so an empty handle.
    return path.isEmpty() ? ProcessHandle() : InstanceLock::Holder(path);
}

} // namespace Platform
