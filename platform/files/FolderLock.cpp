/*
 * The constructor takes a flock on the folder's lock file and the destructor drops it. A
 * thread-local set of cleaned folder paths lets a second lock on the same folder in the same
 * thread pass without touching the file.
 */
#include "platform/files/FolderLock.h"

#include "platform/files/CreationGate.h"

#include <QDir>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform {

namespace {

QSet<QString>& heldHere() {
    thread_local QSet<QString> folders;
    return folders;
}

} // namespace

FolderLock::FolderLock(const QString& folder, bool create) : folder_(QDir::cleanPath(folder)) {
    if (heldHere().contains(folder_)) {
        // A nested object neither opens nor locks the file, and its destructor leaves the set
        // entry to the outer object.
        held_ = nested_ = true;
        return;
    }
    const QByteArray path = QFile::encodeName(folder_ + u'/' + QLatin1String(FileName));
    // Made only where this process may make files now; one that is there opens either way.
    const bool make = create && CreationGate::Allows(QFile::decodeName(path));
    fd_ = ::open(path.constData(), O_RDWR | O_CLOEXEC | (make ? O_CREAT : 0), 0600);
    if (fd_ < 0) {
        // Only a missing lock file without create counts as held. With create, a gate refusal
        // leaves out O_CREAT, so the open fails here with ENOENT.
        held_ = !create && errno == ENOENT;
        return;
    }
    int result;
    do
        result = ::flock(fd_, LOCK_EX);
    while (result != 0 && errno == EINTR);
    held_ = result == 0;
    if (held_)
        heldHere().insert(folder_);
}

bool FolderLock::MakeFile(const QString& folder) {
    const QString file = QDir::cleanPath(folder) + u'/' + QLatin1String(FileName);
    const QByteArray path = QFile::encodeName(file);
    const int fd =
        ::open(path.constData(),
               O_RDWR | O_CLOEXEC | O_NONBLOCK | (CreationGate::Allows(file) ? O_CREAT : 0), 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

FolderLock::~FolderLock() {
    if (nested_)
        return;
    if (held_)
        heldHere().remove(folder_);
    if (fd_ >= 0)
        ::close(fd_); // closing releases the lock
}

} // namespace Platform
