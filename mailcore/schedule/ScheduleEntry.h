#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace Mailcore {

// One line of a template's schedule file: the kind word padded to ten characters, the when
// text, and an optional repeat part " (R: I <interval> T <times>)". Names and separators are
// the fixed English ones whatever the user's locale, so writer and scanner always agree.
class ScheduleEntry {
public:
    static constexpr int KindWidth = 10;
    static constexpr auto FilePrefix = "sche_";
    static constexpr auto FileSuffix = ".dll";
    static constexpr auto LastDay = "Last Day";

    // The interval and times boxes' digits, written as typed ("010" stays "010").
    struct Repeat {
        QString Interval;
        QString Times;
    };

    // The writers, one per kind of the editor; each gives the whole line.
    static QString Yearly(const QDate& monthDay, const QTime& time,
                          const std::optional<Repeat>& repeat = {});
    // Day 1 to 31, or 0 for the month's last day.
    static QString MonthlyByDay(int day, const QTime& time,
                                const std::optional<Repeat>& repeat = {});
    // Ordinal "First" ... "Fifth" or "Last"; weekday as QDate::dayOfWeek (1 Monday ... 7 Sunday).
    static QString MonthlyByWeekday(const QString& ordinal, int weekday, const QTime& time,
                                    const std::optional<Repeat>& repeat = {});
    static QString Weekly(int weekday, const QTime& time, const std::optional<Repeat>& repeat = {});
    static QString Daily(const QTime& time, const std::optional<Repeat>& repeat = {});
    static QString Specific(const QDate& date, const QTime& time,
                            const std::optional<Repeat>& repeat = {});

    // "Jan" ... "Dec"; "Mon" ... "Sun" for 1 ... 7; "HH:mm".
    static QString MonthName(int month);
    static QString WeekdayName(int weekday);
    static QString TimeText(const QTime& time);

    // A line as a reader takes it apart. Interval and times are 0 without a readable repeat.
    struct Parts {
        QString Kind; // the first ten characters, trimmed
        QString When; // the rest up to its first " (", trimmed
        qint16 Interval = 0;
        qint16 Times = 0;
    };
    static Parts Parse(const QString& line);

    // templates/sche_<name>.dll; empty for a name that is not safe as a file name.
    static QString FilePath(const QString& templatesPath, const QString& templateName);
    // The template a schedule file belongs to: the name without "sche_" and its four-character
    // extension; empty when that is no safe template name.
    static QString TemplateName(const QString& fileName);

private:
    static QString Line(const QString& kind, const QString& when,
                        const std::optional<Repeat>& repeat);
};

} // namespace Mailcore
