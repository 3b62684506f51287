#include "scheduler/ScheduleFiles.h"

#include "mailcore/schedule/LineFile.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace Tavrels {

namespace {

// Changes younger than this are not trusted to show in the file's times.
constexpr time_t Settled = 2;

bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool ScheduleFiles::Stamp::operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           Same(modified, other.modified) && Same(changed, other.changed);
}

std::optional<ScheduleFiles::Entries> ScheduleFiles::Read(const QString& path,
                                                          bool folderUnchanged) {
    const auto known = known_.find(path);
    if (folderUnchanged && known != known_.end() && known->plain) {
        known->read = true;
        return known->entries;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    bool stated = ::lstat(name.constData(), &status) == 0;
    // A file with another name elsewhere can change without a notice in this folder.
    const bool plain = stated && S_ISREG(status.st_mode) && status.st_nlink == 1;
    if (stated && S_ISLNK(status.st_mode))
        stated = ::stat(name.constData(), &status) == 0;
    const Stamp stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    if (stated && known != known_.end() && known->stamp == stamp) {
        known->plain = plain;
        known->read = true;
        return known->entries;
    }
    known_.remove(path);
    const auto lines = Mailcore::LineFile::Read(path);
    if (!lines)
        return std::nullopt;
    Entries entries;
    for (const QString& line : *lines)
        entries << Mailcore::ScheduleEntry::Parse(line);
    readAnew_ = true;
    const time_t now = ::time(nullptr);
    if (stated && now - std::max(stamp.modified.tv_sec, stamp.changed.tv_sec) >= Settled)
        known_.insert(path, {stamp, entries, plain});
    return entries;
}

bool ScheduleFiles::ForgetUnread() {
    const bool changed = known_.removeIf([](const auto& entry) { return !entry.value().read; });
    for (Known& known : known_)
        known.read = false;
    return std::exchange(readAnew_, false) || changed;
}

} // namespace Tavrels
