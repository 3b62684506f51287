#pragma once

#include <QString>
#include <QTime>

namespace Tavrel {

// The repeat limits of a schedule entry, as the schedule editor checks its two boxes: an
// interval of at least 6 minutes, and at least one repeat, all of them before the day ends.
class ScheduleChecks {
public:
    static constexpr int MinInterval = 6;

    // False (INTERVAL_LIMIT) for an interval below 6, an empty box or text that is no 16-bit
    // whole number.
    static bool IntervalPasses(const QString& interval);

    // False (TIMES_LIMIT) for times below 1, either box empty or unreadable, or times × interval
    // beyond the minutes from start to 23:59, plus 1.
    static bool TimesPass(const QString& times, const QString& interval, const QTime& start);
};

} // namespace Tavrel
