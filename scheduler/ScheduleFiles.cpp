#include "scheduler/ScheduleFiles.h"

#include "mailcore/schedule/LineFile.h"

#include <QFile>

#include <algorithm>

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

std::optional<ScheduleFiles::Entries> ScheduleFiles::Read(const QString& path) {
    struct stat status {};
    const bool stated = ::stat(QFile::encodeName(path).constData(), &status) == 0;
    const Stamp stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    const auto known = known_.find(path);
    if (stated && known != known_.end() && known->stamp == stamp) {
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
    const time_t now = ::time(nullptr);
    if (stated && now - std::max(stamp.modified.tv_sec, stamp.changed.tv_sec) >= Settled)
        known_.insert(path, {stamp, entries});
    return entries;
}

void ScheduleFiles::ForgetUnread() {
    known_.removeIf([](const auto& entry) { return !entry.value().read; });
    for (Known& known : known_)
        known.read = false;
}

} // namespace Tavrels
