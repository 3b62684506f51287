/*
 * Holds one process through a Linux pidfd that the handle owns alone: Open turns a process id into
 * a descriptor, and the destructor or a move assignment closes it, while a moved-from handle is
 * left empty (fd -1, pid 0). Signal, Ended and SameUser each check fd_ and treat an empty handle
 * as having no live process.
 */
#include "platform/process/ProcessHandle.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
// The header of this C library leaves its functions with C++ linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <utility>

namespace Platform {

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pid_(std::exchange(other.pid_, 0)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        // The descriptor this handle already holds is closed before the other's is taken over;
        // without this it would stay open with no owner.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

ProcessHandle::~ProcessHandle() {
    if (fd_ >= 0)
        ::close(fd_);
}

ProcessHandle ProcessHandle::Open(qint64 pid) {
    if (pid <= 0)
        return {};
    // pidfd_open gives a negative result when no process has this id, and the empty handle then
    // stands for "none".
    const int fd = pidfd_open(pid_t(pid), 0);
    return fd < 0 ? ProcessHandle() : ProcessHandle(fd, pid);
}

bool ProcessHandle::Signal(int signal) const {
    return fd_ >= 0 && pidfd_send_signal(fd_, signal, nullptr, 0) == 0;
}

bool ProcessHandle::Ended() const {
    if (fd_ < 0)
        return true;
    // With a zero time-out poll only looks and never waits; the pidfd is readable once the process
    // has ended, so any positive count means ended.
    pollfd watch{fd_, POLLIN, 0};
    return ::poll(&watch, 1, 0) > 0;
}

bool ProcessHandle::SameUser() const {
    // The status stays readable to every user also for a non-dumpable process, whose other
    // /proc entries belong to root.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid_));
    if (fd_ < 0 || !status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (!line.startsWith("Uid:"))
            continue;
        // The line holds the real, effective, saved and filesystem ids. simplified() turns tabs
        // into single spaces, so "Uid:\t1000\t1000\t1000\t1000" splits into four ids, and the
        // first two must both equal this process's effective id.
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        const QByteArray own = QByteArray::number(::geteuid());
        return ids.size() >= 2 && ids[0] == own && ids[1] == own;
    }
    return false;
}

} // namespace Platform
