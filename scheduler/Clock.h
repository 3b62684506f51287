#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

namespace Tavrels {

// Where the scheduler's "now" comes from: an instant and the zone that turns it into local
// wall-clock time, and the time since the machine started, which no setting of the clock
// moves. Tests set the first two; the program reads the system's.
class Clock {
public:
    // Milliseconds since the start (suspended time included) of the boot with the given id;
    // an empty id when it is not known.
    struct BootTime {
        QByteArray id;
        qint64 msecs = 0;
    };

    virtual ~Clock() = default;
    virtual QDateTime NowUtc() const;
    virtual QTimeZone Zone() const;
    virtual BootTime Boot() const;

    QDateTime Now() const { return NowUtc().toTimeZone(Zone()); }
};

} // namespace Tavrels
