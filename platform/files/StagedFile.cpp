/*
 * Writes a temporary file beside a target with mkostemp, fills it, gives it the target's mode and
 * owner, and syncs it; the caller then renames, links or keeps it. Write and Copy only pick a fill
 * function for Make. Unless a rename succeeded or Keep ran, destruction removes the temporary
 * name.
 */
#include "platform/files/StagedFile.h"

#include "platform/files/CreationGate.h"
#include "platform/files/FileWrite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// Read once: umask can only be read by setting it, which races with other threads' creations.
mode_t processUmask() {
    static const mode_t mask = [] {
        // umask returns the old mask while it sets 022; the second call puts the old mask back.
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

// The mode, and for root the owner, the new file takes over from the target.
bool takeOver(int fd, const QByteArray& target, AtomicFile::NewFileMode mode) {
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    // The 07777 mask keeps the old file's setuid, setgid and sticky bits; with no target, a umask
    // of 022 turns 0666 into 0644.
    mode_t newMode = exists ? (old.st_mode & 07777) : (0666 & ~processUmask());
    if (mode == AtomicFile::NewFileMode::OwnerOnly)
        newMode = 0600; // a secret's file is the user's alone, also after someone opened it
    if (::fchmod(fd, newMode) != 0)
        return false;
    // Root rewriting a user's file leaves it the user's.
    return !exists || ::geteuid() != 0 || ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

} // namespace

std::optional<StagedFile> StagedFile::Write(const QString& target, const QString& namePrefix,
                                            const QByteArray& bytes, AtomicFile::NewFileMode mode) {
    // Captureless, so it converts to the Fill function pointer; source is the QByteArray passed as
    // void*.
    const auto fill = [](int fd, const void* source) {
        return FileWrite::All(fd, *static_cast<const QByteArray*>(source));
    };
    return Make(target, namePrefix, fill, &bytes, mode);
}

std::optional<StagedFile> StagedFile::Copy(const QString& target, const QString& namePrefix,
                                           int sourceFd, AtomicFile::NewFileMode mode) {
    const auto fill = [](int fd, const void* source) {
        const int from = *static_cast<const int*>(source);
        // One 1 MiB buffer is reused for every read; fromRawData below wraps just the n bytes read
        // without copying them.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(from, block.data(), size_t(block.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n == 0;
            if (!FileWrite::All(fd, QByteArray::fromRawData(block.constData(), n)))
                return false;
        }
    };
    return Make(target, namePrefix, fill, &sourceFd, mode);
}

std::optional<StagedFile> StagedFile::Make(const QString& target, const QString& namePrefix,
                                           Fill fill, const void* source,
                                           AtomicFile::NewFileMode mode) {
    const QString folder = QFileInfo(target).absolutePath();
    // The gate is asked with the target's name, not the temporary one.
    if (!CreationGate::Allows(target))
        return std::nullopt;
    QByteArray pattern = QFile::encodeName(folder + u'/' + namePrefix + QStringLiteral("XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::flock(fd, LOCK_EX);
    // Built before filling, so any failure below returns while its destructor unlinks the
    // half-written file.
    StagedFile file(pattern, QFile::encodeName(target), fd);
    if (!fill(fd, source) || !takeOver(fd, file.target_, mode) || ::fsync(fd) != 0)
        return std::nullopt;
    return file;
}

StagedFile::StagedFile(QByteArray path, QByteArray target, int fd)
    : path_(std::move(path)), target_(std::move(target)), fd_(fd) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)),
      fd_(std::exchange(other.fd_, -1)), settled_(std::exchange(other.settled_, true)) {}

StagedFile::~StagedFile() {
    if (!settled_)
        ::unlink(path_.constData());
    Close();
}

void StagedFile::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

QString StagedFile::FileName() const {
    return QFileInfo(QFile::decodeName(path_)).fileName();
}

bool StagedFile::RenameOverTarget() {
    // A failed rename leaves settled_ false, so the staged file is removed when the object goes.
    settled_ = ::rename(path_.constData(), target_.constData()) == 0;
    return settled_;
}

bool StagedFile::LinkAsTarget() {
    // link fails with EEXIST on an existing target. settled_ is not set either way, so the staged
    // name is removed on destruction.
    return ::link(path_.constData(), target_.constData()) == 0;
}

QString StagedFile::Keep() {
    settled_ = true;
    Close();
    return FileName();
}

} // namespace Platform
