#pragma once

#include "scheduler/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>

namespace Tavrels {

// What the minute scan keeps, in memory and in its state file: the last minute it scanned and
// the local wall-clock minutes it has judged, as ranges. A local minute can come again (the
// clock set back, the autumn hour); one judged is never judged again, also after a restart.
// Each range keeps the time since boot at which it last grew, so that its age is real time,
// whatever the clock was set to; minutes judged more than a day ago are forgotten.
class ScheduleScannerState {
public:
    // The file's state with its ranges' ages carried over to this boot; an empty state for a
    // missing or unreadable file. A file of one line holds the last minute scanned alone.
    static ScheduleScannerState Read(const QString& file, const Clock::BootTime& boot,
                                     const QDateTime& nowUtc);
    QByteArray Text(const Clock::BootTime& boot, const QDateTime& nowUtc) const;

    std::optional<QDateTime> LastScan; // UTC minute

    // Wall-clock minutes are naive: local date and time in a UTC QDateTime.
    bool Judged(const QDateTime& wall) const;
    void Add(const QDateTime& wall, qint64 bootMsecs);
    // Forgets the minutes judged more than a day before the time since boot.
    void Forget(qint64 bootMsecs);

private:
    struct Range {
        QDateTime from, to;
        qint64 grown = 0; // time since boot when its last minute was added
    };
    QList<Range> ranges_; // in order, apart
};

} // namespace Tavrels
