#pragma once

#include "mailcore/schedule/ScheduleEntry.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace Mailcore {

// Whether a schedule line is due in one minute of local wall-clock time. A pure function of
// the line, the local date and the local minute: the caller decides which minutes to judge.
class DueRules {
public:
    static bool IsDue(const ScheduleEntry::Parts& entry, const QDate& date, const QTime& minute);
    static bool IsDue(const QString& line, const QDate& date, const QTime& minute) {
        return IsDue(ScheduleEntry::Parse(line), date, minute);
    }

    // The date's place among the days of its month on its weekday: "First" ... "Fifth", followed
    // by " Last" when no later day of the month falls on that weekday.
    static QString GetWeekdayOrdinal(const QDate& date);
};

} // namespace Mailcore
