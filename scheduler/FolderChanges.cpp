#include "scheduler/FolderChanges.h"

#include <QFile>

#include <cerrno>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <utility>

namespace Tavrels {

namespace {

constexpr uint32_t Changes = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                             IN_MODIFY | IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

// File systems changed only through this machine's kernel, so that its notices miss nothing;
// network and FUSE file systems change behind its back.
bool IsLocal(const QByteArray& path) {
    struct statfs system {};
    if (::statfs(path.constData(), &system) != 0)
        return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

FolderChanges::FolderChanges(QString path) : path_(std::move(path)) {}

FolderChanges::~FolderChanges() {
    Unwatch();
}

bool FolderChanges::Unchanged() {
    struct stat status {};
    // The path may name another folder now (the folder or one above it moved or replaced).
    const bool same = notices_ >= 0 && ::stat(QFile::encodeName(path_).constData(), &status) == 0 &&
                      status.st_dev == device_ && status.st_ino == inode_;
    if (same && Quiet())
        return true;
    Unwatch();
    Watch();
    return false;
}

bool FolderChanges::Quiet() {
    alignas(inotify_event) char buffer[4096];
    bool quiet = true;
    for (;;) {
        const ssize_t n = ::read(notices_, buffer, sizeof buffer);
        if (n > 0) {
            quiet = false; // read on, so that the next look starts from an empty queue
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return quiet && n < 0 && errno == EAGAIN;
    }
}

void FolderChanges::Watch() {
    const QByteArray path = QFile::encodeName(path_);
    if (!IsLocal(path))
        return;
    notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    struct stat status {};
    // Watched first, then identified: a folder moved in between shows as a notice.
    if (notices_ < 0 || ::inotify_add_watch(notices_, path.constData(), Changes) < 0 ||
        ::stat(path.constData(), &status) != 0) {
        Unwatch();
        return;
    }
    device_ = status.st_dev;
    inode_ = status.st_ino;
}

void FolderChanges::Unwatch() {
    if (notices_ >= 0)
        ::close(notices_);
    notices_ = -1;
}

} // namespace Tavrels
