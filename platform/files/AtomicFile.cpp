#include "platform/files/AtomicFile.h"

#include "platform/files/FolderLock.h"
#include "platform/files/WriteFaults.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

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
    return lock.IsHeld() && Appender(path).Append(bytes, durability);
}

// Syncs one descriptor on a thread of its own, a request at a time, so that a send run does not
// start a thread per message.
struct AtomicFile::Appender::Syncer {
    explicit Syncer(int descriptor) : fd(descriptor), thread([this] { Run(); }) {}
    ~Syncer() {
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }
    void Start() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !asked; });
        asked = true;
        changed.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !asked; });
        return !std::exchange(failed, false);
    }
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return asked || quit; });
            if (!asked)
                return;
            lock.unlock();
            const bool ok = ::fdatasync(fd) == 0;
            lock.lock();
            failed = failed || !ok;
            asked = false;
            changed.notify_all();
        }
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;  // a sync is asked for or running
    bool failed = false; // a sync failed since the last Wait
    bool quit = false;
    std::thread thread; // last: starts once the rest is set up
};

AtomicFile::Appender::Appender(QString fileName) : path_(std::move(fileName)) {}

AtomicFile::Appender::~Appender() {
    Close();
}

bool AtomicFile::Appender::Open() {
    const QByteArray name = QFile::encodeName(resolved(path_));
    fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
        fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created_ = fd_ >= 0;
        if (fd_ < 0 && errno == EEXIST) // made by another writer meanwhile
            fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    return fd_ >= 0;
}

bool AtomicFile::Appender::Append(const QByteArray& bytes, Durability durability) {
    if (fd_ < 0 && !Open())
        return false;
    const off_t oldSize = ::lseek(fd_, 0, SEEK_END);
    const bool ok =
        writeAll(fd_, bytes) && (durability == Durability::Cached || ::fdatasync(fd_) == 0);
    if (ok) {
        created_ = false;
        return true;
    }
    if (oldSize >= 0 && ::ftruncate(fd_, oldSize) != 0)
        qWarning("could not take back a torn line");
    if (created_) { // a failed first line leaves no empty file behind
        ::unlink(QFile::encodeName(resolved(path_)).constData());
        Close();
    }
    return false;
}

bool AtomicFile::Appender::Sync() {
    const bool started = WaitForSync();
    return (fd_ < 0 || ::fdatasync(fd_) == 0) && started; // closed: nothing of its own to sync
}

void AtomicFile::Appender::StartSync() {
    if (fd_ < 0)
        return;
    try {
        if (!syncer_)
            syncer_ = std::make_unique<Syncer>(fd_);
        syncer_->Start();
    } catch (const std::system_error&) { // no thread to be had: sync here
        if (::fdatasync(fd_) != 0)
            syncFailed_ = true;
    }
}

bool AtomicFile::Appender::WaitForSync() {
    const bool ok = (!syncer_ || syncer_->Wait()) && !syncFailed_;
    syncFailed_ = false;
    return ok;
}

void AtomicFile::Appender::Close() {
    WaitForSync();
    syncer_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    created_ = false;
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
