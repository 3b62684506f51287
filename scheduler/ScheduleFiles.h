#pragma once

#include "mailcore/schedule/ScheduleEntry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace Tavrels {

// The schedule files' entries as the minute scan reads them, each file read again only once it
// changes: an idle scheduler looks at every file every minute, all day. A file counts as
// changed when its inode, size, modification or status-change time differ; one changed in the
// last seconds is read every time, as a write in the same clock tick as the last read leaves
// its times as they were. While its folder's change notices show nothing, a plain file (no
// symbolic link, no second name) is not even looked at.
class ScheduleFiles {
public:
    using Entries = QList<Mailcore::ScheduleEntry::Parts>;

    // The file's entries; nothing when it cannot be read, or is refused (no regular file, too
    // large, a line too long), which unreadable then names. folderUnchanged: no change in the
    // file's folder since the last call.
    std::optional<Entries> Read(const QString& path, bool folderUnchanged = false,
                                QString* unreadable = nullptr);
    // Ends a scan: forgets the files not read since the last call (those gone from the folder);
    // true when any file was read from the disk or forgotten since then.
    bool ForgetUnread();

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& other) const;
    };
    struct Known {
        Stamp stamp;
        Entries entries;
        bool plain = false; // all its changes show in its folder's notices
        bool read = true;
    };

    static Stamp StampOf(const struct stat& status);

    QHash<QString, Known> known_;
    bool readAnew_ = false;
    std::optional<time_t> now_; // of the reads since the last ForgetUnread
};

} // namespace Tavrels
