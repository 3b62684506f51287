#include "platform/files/StoredFile.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr qint64 MB = 1024 * 1024;

// EINVAL stands for "not a regular file" among the reasons a read gives.
constexpr int NotRegular = EINVAL;

void report(const QString& fileName, StoredFile::Kind kind) {
    qWarning().noquote() << StoredFile::Refusal(fileName, kind);
}

// Named like a refusal: a file without read right is no missing file.
StoredFile::Result Failed(const QString& fileName, int error) {
    const QString why = StoredFile::Unread(fileName, error);
    qWarning().noquote() << why;
    return {StoredFile::Status::Failed, {}, why};
}

} // namespace

qint64 StoredFile::Limit(Kind kind) {
    switch (kind) {
    case Kind::Record:
        // Three recipient lines of up to 32 MB each (TextLimit) in a template head.
        return 128 * MB;
    case Kind::Content:
        return 128 * MB;
    case Kind::Journal:
        // 100,000 recipients take about 10 MB.
        return 256 * MB;
    case Kind::Key:
        return 1024;
    case Kind::Log:
    case Kind::Copied:
        break;
    }
    return std::numeric_limits<qint64>::max() / 2; // never read whole
}

int StoredFile::Open(const QString& fileName, Kind kind, struct stat& status) {
    const int noLink = kind == Kind::Key ? O_NOFOLLOW : 0;
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noLink);
    if (fd < 0 && noLink && errno == ELOOP) {
        report(fileName, kind); // a link where a key belongs
        errno = NotRegular;
    }
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > Limit(kind)) {
        ::close(fd);
        report(fileName, kind);
        errno = S_ISREG(status.st_mode) ? EFBIG : NotRegular;
        return -1;
    }
    return fd;
}

bool StoredFile::Open(const QString& fileName, Kind kind, QFile& file) {
    struct stat status {};
    const int fd = Open(fileName, kind, status);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

StoredFile::Result StoredFile::Read(const QString& fileName, Kind kind) {
    struct stat status {};
    const int fd = Open(fileName, kind, status);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) // no such file, or no folder that could hold it
            return {Status::Missing, {}, {}};
        if (error == EFBIG || error == NotRegular)
            return {Status::Refused, {}, Refusal(fileName, kind)};
        return Failed(fileName, error);
    }
    // No more than the limit, also when the file grows while it is read.
    const qint64 limit = Limit(kind);
    constexpr qint64 Chunk = MB;
    QByteArray bytes;
    // Room for the last, empty read too: a file that does not grow is never copied again.
    bytes.reserve(qsizetype(std::min<qint64>(status.st_size + Chunk, limit + 1)));
    for (;;) {
        const qint64 room = std::min<qint64>(Chunk, limit + 1 - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + room);
        const ssize_t n = ::read(fd, bytes.data() + at, size_t(room));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        bytes.resize(at + std::max<ssize_t>(n, 0));
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Failed(fileName, error);
        }
        if (n == 0 || bytes.size() > limit)
            break;
    }
    ::close(fd);
    if (bytes.size() > limit) {
        report(fileName, kind);
        return {Status::Refused, {}, Refusal(fileName, kind)};
    }
    return {Status::Read, std::move(bytes), {}};
}

bool StoredFile::Regular(int fd, const QString& fileName) {
    struct stat status {};
    // A pipe without a reader, opened for writing without waiting, gives no descriptor.
    const bool pipe = fd < 0 && errno == ENXIO;
    if (!pipe && ::fstat(fd, &status) != 0)
        return false;
    if (!pipe && S_ISREG(status.st_mode))
        return true;
    report(fileName, Kind::Log);
    errno = NotRegular;
    return false;
}

QString StoredFile::Problem(const QString& fileName, Kind kind) {
    const Result read = Read(fileName, kind);
    return read.status == Status::Missing ? QString() : read.why;
}

QString StoredFile::Refusal(const QString& fileName, Kind kind) {
    if (kind == Kind::Log || kind == Kind::Copied)
        return QStringLiteral("'%1' is not a regular file and is refused.").arg(fileName);
    const qint64 limit = Limit(kind);
    const QString size = limit % MB == 0 ? QStringLiteral("%1 MB").arg(limit / MB)
                                         : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("'%1' is not a regular file of at most %2 and is refused.")
        .arg(fileName, size);
}

QString StoredFile::Unread(const QString& fileName, int error) {
    return QStringLiteral("'%1' could not be read: %2.").arg(fileName, qt_error_string(error));
}

QString StoredFile::Reason(int error) {
    return error == NotRegular ? QStringLiteral("not a regular file") : qt_error_string(error);
}

} // namespace Platform
