#include "platform/files/AtomicFileAppender.h"

#include "platform/files/FileWrite.h"

#include <QFile>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace Platform {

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
    const QByteArray name = QFile::encodeName(AtomicFile::Resolve(path_));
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
        FileWrite::All(fd_, bytes) && (durability == Durability::Cached || ::fdatasync(fd_) == 0);
    if (ok) {
        created_ = false;
        return true;
    }
    if (oldSize >= 0 && ::ftruncate(fd_, oldSize) != 0)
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

} // namespace Platform
