#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace Tavrels {

// Where the scheduler's "now" comes from: an instant and the zone that turns it into local
// wall-clock time. Tests set both; the program reads the system's.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime NowUtc() const;
    virtual QTimeZone Zone() const;

    QDateTime Now() const { return NowUtc().toTimeZone(Zone()); }
};

} // namespace Tavrels
