#include "platform/files/FileWrite.h"

#include "platform/files/WriteFaults.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace Platform {

namespace {

void noteSizeLimit(int) {}

// A handler rather than SIG_IGN: a program started from here gets the default back at exec.
// One a program set itself is kept.
void surviveSizeLimit() {
    static const bool installed = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            return false;
        struct sigaction quiet {};
        quiet.sa_handler = noteSizeLimit;
        sigemptyset(&quiet.sa_mask);
        quiet.sa_flags = SA_RESTART;
        return ::sigaction(SIGXFSZ, &quiet, nullptr) == 0;
    }();
    (void)installed;
}

} // namespace

bool FileWrite::All(int fd, const QByteArray& bytes) {
    surviveSizeLimit();
    // An empty write meets the seam too, so an armed fault fails every file write.
    if (bytes.isEmpty() && WriteFaults::NextFails()) {
        errno = EIO;
        return false;
    }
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

} // namespace Platform
