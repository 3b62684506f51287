/*
 * Caches each schedule file's parsed entries by path, with a stamp of device, inode, size and both
 * file times. Read answers from the cache with no system call when the folder is unchanged and the
 * file plain, from a matching stamp otherwise, and else reads and parses the file anew.
 * ForgetUnread closes a scan: unread entries go, read marks and the scan's time are cleared.
 */
#include "scheduler/ScheduleFiles.h"

#include "foundation/LineFile.h"
#include "platform/files/StoredFile.h"
#include "platform/text/TextLimit.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrels {

namespace {

// Changes younger than this are not trusted to show in the file's times.
constexpr time_t Settled = 2;

bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A regular file's bytes and status from one open, so both are of the same file; linked tells
// whether the name is a symbolic link.
std::optional<QByteArray> ReadFile(const QString& path, struct stat& status, bool& linked,
                                   QString& why) {
    using Platform::StoredFile;
    struct stat own {};
    // The link test looks at the name alone, apart from the open, whose status is that of the file
    // actually opened.
    linked = ::lstat(QFile::encodeName(path).constData(), &own) == 0 && S_ISLNK(own.st_mode);
    const int fd = StoredFile::Open(path, StoredFile::Kind::Record, status);
    if (fd < 0) {
        const int error = errno;
        // ENOENT leaves why empty, so a missing file yields nothing and no message.
        if (error == EINVAL || error == EFBIG)
            why = StoredFile::Refusal(path, StoredFile::Kind::Record);
        else if (error != ENOENT)
            why = StoredFile::Unread(path, error);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        why = StoredFile::Unread(path, errno);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

ScheduleFiles::Stamp ScheduleFiles::StampOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool ScheduleFiles::Stamp::operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           Same(modified, other.modified) && Same(changed, other.changed);
}

std::optional<ScheduleFiles::Entries> ScheduleFiles::Read(const QString& path, bool folderUnchanged,
                                                          QString* unreadable) {
    const auto known = known_.find(path);
    // A plain file in an unchanged folder cannot have changed, so it is not even stat'ed.
    if (folderUnchanged && known != known_.end() && known->plain) {
        known->read = true;
        return known->entries;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (known != known_.end()) {
        bool stated = ::lstat(name.constData(), &status) == 0;
        // A symbolic link is stat'ed through to its target, so the stamp compares with the one
        // taken from the opened file.
        if (stated && S_ISLNK(status.st_mode))
            stated = ::stat(name.constData(), &status) == 0;
        if (stated && known->stamp == StampOf(status)) {
            known->read = true;
            return known->entries;
        }
        // Dropped before rereading, so a failed read leaves no stale entries behind.
        known_.remove(path);
    }
    bool linked = false;
    QString why;
    const auto bytes = ReadFile(path, status, linked, why);
    const auto text = bytes ? Fundal::LineFile::Decode(path, *bytes) : std::nullopt;
    // Bytes that were read but did not decode are refused for their text limits.
    if (bytes && !text)
        why = Platform::TextLimit::Refusal(path);
    if (!text) {
        if (unreadable)
            *unreadable = why;
        return std::nullopt;
    }
    Entries entries;
    for (const QString& line : Fundal::LineFile::Split(*text))
        entries << Mailcore::ScheduleEntry::Parse(line);
    readAnew_ = true;
    // A file with another name elsewhere can change without a notice in this folder.
    const bool plain = !linked && status.st_nlink == 1;
    if (!now_)
        now_ = ::time(nullptr); // once a scan: an earlier time only holds back more files
    // With Settled at 2 and now_ at 100, a file last changed at 99 is not cached and is read again
    // next scan; one changed at 98 is kept.
    if (*now_ - std::max(status.st_mtim.tv_sec, status.st_ctim.tv_sec) >= Settled)
        known_.insert(path, {StampOf(status), entries, plain});
    return entries;
}

bool ScheduleFiles::ForgetUnread() {
    // removeIf returns how many went; any at all counts as a change.
    const bool changed = known_.removeIf([](const auto& entry) { return !entry.value().read; });
    for (Known& known : known_)
        known.read = false;
    now_.reset();
    // readAnew_ is reset for the next scan while its value is still reported.
    return std::exchange(readAnew_, false) || changed;
}

} // namespace Tavrels
