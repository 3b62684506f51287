#include "platform/files/AtomicFileAppender.h"

#include "platform/files/CreationGate.h"
#include "platform/files/FileWrite.h"
#include "platform/files/StoredFile.h"
#include "platform/files/WriteFaults.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace Platform {

// Syncs one descriptor on a thread of its own, so that a send run does not start a thread per
// message. Group commit: a sync covers every append counted before it began, and appends asked
// for while one runs are covered together by the next, so the writer never waits for the disk
// to ask.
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
    void Ask(quint64 appends) {
        {
            const std::lock_guard lock(mutex);
            if (appends <= wanted)
                return;
            wanted = appends;
        }
        changed.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return synced >= wanted; });
        return Reported();
    }
    bool Failed() {
        const std::lock_guard lock(mutex);
        return !Reported();
    }
    // True when no sync failed since the last report; else errno says why.
    bool Reported() {
        if (error == 0)
            return true;
        errno = std::exchange(error, 0);
        return false;
    }
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return synced < wanted || quit; });
            if (synced >= wanted)
                return;
            const quint64 target = wanted;
            lock.unlock();
            const bool injected = WriteFaults::SyncFails();
            const int result = injected ? -1 : ::fdatasync(fd);
            const int why = injected ? EIO : errno;
            lock.lock();
            if (result != 0 && error == 0)
                error = why;
            synced = target;
            changed.notify_all();
        }
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable changed;
    quint64 wanted = 0; // appends a sync was asked to cover
    quint64 synced = 0; // appends the last finished sync covered
    int error = 0;      // why a sync failed since the last report
    bool quit = false;
    std::thread thread; // last: starts once the rest is set up
};

AtomicFile::Appender::Appender(QString fileName) : path_(std::move(fileName)) {}

AtomicFile::Appender::~Appender() {
    Close();
}

bool AtomicFile::Appender::Open() {
    const QByteArray name = QFile::encodeName(AtomicFile::Resolve(path_));
    // Not blocking: a pipe put in the file's place would hold the writer (and then fails
    // with ENXIO); whatever opens is checked to be a regular file.
    // Readable too, so that what it held can be carried to a copy put in its place.
    constexpr int Flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK;
    fd_ = ::open(name.constData(), Flags);
    if (fd_ < 0 && errno == ENOENT && CreationGate::Allows(QFile::decodeName(name))) {
        fd_ = ::open(name.constData(), Flags | O_CREAT | O_EXCL, 0666);
        created_ = fd_ >= 0;
        if (fd_ < 0 && errno == EEXIST) // made by another writer meanwhile
            fd_ = ::open(name.constData(), Flags);
    }
    if ((fd_ >= 0 || errno == ENXIO) && !StoredFile::Regular(fd_, QFile::decodeName(name))) {
        const int error = errno;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        errno = error;
    }
    if (fd_ < 0)
        return false;
    size_ = ::lseek(fd_, 0, SEEK_END);
    if (size_ >= 0)
        return true;
    Close();
    return false;
}

bool AtomicFile::Appender::AtPath() const {
    struct stat held {};
    struct stat now {};
    return ::fstat(fd_, &held) == 0 &&
           ::stat(QFile::encodeName(AtomicFile::Resolve(path_)).constData(), &now) == 0 &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

bool AtomicFile::Appender::Append(const QByteArray& bytes, Durability durability) {
    // The file at the path as it stands: a folder swapped for a copy (a backup restored) gets
    // the lines from now on, not the one moved away.
    if (fd_ >= 0 && !AtPath()) {
        const bool synced = WaitForSync();
        // Removed rather than replaced: its folder may be on its way out, where a file made
        // again would stop the delete; the writer is told instead.
        const bool removed = !QFileInfo::exists(AtomicFile::Resolve(path_));
        const std::optional<QByteArray> held = ReadHeld();
        Close();
        if (removed)
            removed_ = held;
        if (!synced)
            return false;
        if (removed) {
            errno = ENOENT;
            return false;
        }
        // What it held is not known: the copy is neither trusted nor overwritten.
        if (!held) {
            errno = EIO;
            return false;
        }
        if (!CatchUp(*held))
            return false;
    }
    if (fd_ < 0 && !Open())
        return false;
    return WriteAll(bytes, durability);
}

std::optional<QByteArray> AtomicFile::Appender::Written() const {
    return fd_ >= 0 ? ReadHeld() : removed_;
}

std::optional<QByteArray> AtomicFile::Appender::ReadHeld() const {
    QByteArray bytes(qsizetype(size_), Qt::Uninitialized);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t read = ::pread(fd_, bytes.data() + done, size_t(bytes.size() - done), done);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return std::nullopt;
        done += read;
    }
    return bytes;
}

bool AtomicFile::Appender::CatchUp(const QByteArray& written) {
    if (written.isEmpty())
        return true;
    if (fd_ >= 0 && !AtPath())
        Close();
    if (fd_ < 0 && !Open())
        return false;
    if (size_ <= written.size()) {
        const std::optional<QByteArray> now = ReadHeld();
        if (!now)
            return false;
        if (written.startsWith(*now))
            return now->size() == written.size() ||
                   WriteAll(written.mid(now->size()), Durability::Synced);
    }
    // Not an earlier state of this file: replaced whole, in one step.
    Close();
    return AtomicFile::Replace(path_, written) && Open();
}

bool AtomicFile::Appender::WriteAll(const QByteArray& bytes, Durability durability) {
    const bool ok =
        FileWrite::All(fd_, bytes) && (durability == Durability::Cached || ::fdatasync(fd_) == 0);
    if (ok) {
        size_ += bytes.size();
        ++appends_;
        created_ = false;
        return true;
    }
    if (::ftruncate(fd_, size_) != 0)
        qWarning("could not take back a torn line");
    if (created_) { // a failed first line leaves no empty file behind
        ::unlink(QFile::encodeName(AtomicFile::Resolve(path_)).constData());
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
        syncer_->Ask(appends_);
    } catch (const std::system_error&) { // no thread to be had: sync here
        if (::fdatasync(fd_) != 0)
            syncFailed_ = true;
    }
}

bool AtomicFile::Appender::SyncFailed() {
    const bool failed = (syncer_ && syncer_->Failed()) || syncFailed_;
    syncFailed_ = false;
    return failed;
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

} // namespace Platform
