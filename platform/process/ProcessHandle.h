#pragma once

#include <QtGlobal>

namespace Platform {

// One process, held by a pidfd: unlike its process id, the handle can never come to name another
// process after its own has ended, so a signal through it reaches that process or none.
class ProcessHandle {
public:
    ProcessHandle() = default;
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    // The process that has this id now; an empty handle when there is none.
    static ProcessHandle Open(qint64 pid);

    bool Valid() const { return fd_ >= 0; }
    qint64 Pid() const { return pid_; }
    // Turns readable once the process has ended; -1 for an empty handle.
    int Fd() const { return fd_; }

    // False when the process has ended, may not be signalled, or the handle is empty.
    bool Signal(int signal) const;
    // The process has ended (it may still wait to be collected by its parent).
    bool Ended() const;
    // The process runs as this process's user (real and effective); false when that cannot be
    // read. Its id may have gone to another process since: ask Ended() afterwards.
    bool SameUser() const;

private:
    ProcessHandle(int fd, qint64 pid) : fd_(fd), pid_(pid) {}

    int fd_ = -1;
    qint64 pid_ = 0;
};

} // namespace Platform
