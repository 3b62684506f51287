#include "mailcore/schedule/DueRules.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace Mailcore {

namespace {

constexpr auto YearlyFormat = u"MMM dd HH:mm";
constexpr auto SpecificFormat = u"MMM dd, yyyy HH:mm";
constexpr auto TimeFormat = u"HH:mm";

// Wall-clock arithmetic without time zones: a day always has 24 hours here.
QDateTime Naive(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

QString Format(const QDateTime& when, QStringView format) {
    return QLocale::c().toString(when, format);
}

// The when texts are read by hand, strictly: fixed widths, ASCII digits, English month
// abbreviations in any letter case. Qt's date parser would read them the same, but it keeps
// about a megabyte of the scheduler resident all day.

// The count digits from position from as a number; -1 when any is no ASCII digit.
int Digits(QStringView text, qsizetype from, int count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// 1 to 12 for "Jan" to "Dec" in any letter case; 0 for anything else.
int MonthNumber(QStringView text) {
    for (int month = 1; month <= 12; ++month)
        if (text.compare(ScheduleEntry::MonthName(month), Qt::CaseInsensitive) == 0)
            return month;
    return 0;
}

// "HH:mm".
QTime ReadTime(QStringView text) {
    if (text.size() != 5 || text.at(2) != u':')
        return {};
    const int hour = Digits(text, 0, 2);
    const int minute = Digits(text, 3, 2);
    return QTime::isValid(hour, minute, 0) ? QTime(hour, minute) : QTime();
}

enum class DateLayout {
    YearMonthDay, // "yyyy MMM dd"
    MonthDayYear, // "MMM dd, yyyy"
};

QDate ReadDate(QStringView text, DateLayout layout) {
    int year = -1, month = 0, day = -1;
    if (layout == DateLayout::YearMonthDay && text.size() == 11 && text.at(4) == u' ' &&
        text.at(8) == u' ') {
        year = Digits(text, 0, 4);
        month = MonthNumber(text.sliced(5, 3));
        day = Digits(text, 9, 2);
    } else if (layout == DateLayout::MonthDayYear && text.size() == 12 &&
               text.sliced(6, 2) == u", ") {
        month = MonthNumber(text.first(3));
        day = text.at(3) == u' ' ? Digits(text, 4, 2) : -1;
        year = Digits(text, 8, 4);
    }
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// A when text of a date part, a blank and the time as a wall-clock moment; invalid when either
// part cannot be read. Read apart, so a time in a daylight-saving gap still reads.
QDateTime ReadMoment(const QString& text, DateLayout layout) {
    if (text.size() < 6 || text.at(text.size() - 6) != u' ')
        return {};
    const QDate date = ReadDate(QStringView(text).chopped(6), layout);
    const QTime time = ReadTime(QStringView(text).right(5));
    return date.isValid() && time.isValid() ? Naive(date, time) : QDateTime();
}

// The index-th blank-separated word; empty when there are fewer.
QStringView Word(QStringView text, int index) {
    for (const QStringView word : text.tokenize(u' ', Qt::SkipEmptyParts))
        if (index-- == 0)
            return word;
    return {};
}

QString TwoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QChar(u'0'));
}

// The minute judged in each format of the when texts, made once per minute: a scan judges
// every line of every schedule file against the same minute.
struct NowTexts {
    QDateTime now;
    QString time, yearly, specific;
};

const NowTexts& TextsOf(const QDateTime& now) {
    thread_local NowTexts texts;
    if (texts.now != now)
        texts = {now, Format(now, TimeFormat), Format(now, YearlyFormat),
                 Format(now, SpecificFormat)};
    return texts;
}

// The day part of a "Monthly" or "Weekly" when text, as text compared with the date's.
bool DayTest(const ScheduleEntry::Parts& entry, const QDate& date) {
    const QString& when = entry.When;
    if (entry.Kind == u"Weekly")
        return Word(when, 0) == ScheduleEntry::WeekdayName(date.dayOfWeek());
    if (when.left(8) == QLatin1String(ScheduleEntry::LastDay))
        return date.day() == date.daysInMonth();
    return (DueRules::GetWeekdayOrdinal(date).contains(Word(when, 0)) &&
            Word(when, 1) == ScheduleEntry::WeekdayName(date.dayOfWeek())) ||
           when.left(2) == TwoDigits(date.day());
}

// The entry's own minute, without its repeats.
bool PlainTest(const ScheduleEntry::Parts& entry, const QDateTime& now) {
    const NowTexts& texts = TextsOf(now);
    const QString& when = entry.When;
    if (entry.Kind == u"Yearly")
        return texts.yearly == when;
    if (entry.Kind == u"Monthly" || entry.Kind == u"Weekly")
        return texts.time == QStringView(when).right(5) && DayTest(entry, now.date());
    if (entry.Kind == u"Daily")
        return texts.time == when;
    if (entry.Kind == u"Specific")
        return texts.specific == when;
    return false;
}

// Whether the entry's when text, read as a date and time, falls on the date. The time of day
// is compared apart.
bool OnDay(const ScheduleEntry::Parts& entry, const QDate& date) {
    if (entry.Kind == u"Yearly") {
        const QDateTime base =
            ReadMoment(QString::number(date.year()) + u' ' + entry.When, DateLayout::YearMonthDay);
        return base.isValid() && base.date() == date;
    }
    if (entry.Kind == u"Specific") {
        const QDateTime base = ReadMoment(entry.When, DateLayout::MonthDayYear);
        return base.isValid() && base.date() == date;
    }
    if (entry.Kind == u"Monthly" || entry.Kind == u"Weekly")
        return DayTest(entry, date);
    return entry.Kind == u"Daily";
}

int MinuteOfDay(const QTime& time) {
    return time.hour() * 60 + time.minute();
}

// One of the repeats falls on now: now less interval × k minutes (k from 1 to times) is a
// minute of the entry itself. A repeat that runs past midnight thus falls on the following
// day, and none comes before the entry's own minute.
bool RepeatTest(const ScheduleEntry::Parts& entry, const QDateTime& now) {
    constexpr int MinutesPerDay = 24 * 60;
    if (entry.Interval < 1 || entry.Times < 1)
        return false;
    const QStringView when(entry.When);
    const QTime base = ReadTime(entry.Kind == u"Daily" ? when : when.right(5));
    if (!base.isValid())
        return false;
    // interval × k is a 16-bit number of minutes; past its range nothing matches.
    const int last =
        std::min(int(entry.Interval) * entry.Times, int(std::numeric_limits<qint16>::max()));
    // Only offsets that land on the entry's time of day can match: one a day.
    const int sinceBase =
        (MinuteOfDay(now.time()) - MinuteOfDay(base) + MinutesPerDay) % MinutesPerDay;
    for (int offset = sinceBase > 0 ? sinceBase : MinutesPerDay; offset <= last;
         offset += MinutesPerDay)
        if (offset % entry.Interval == 0 && OnDay(entry, now.addSecs(-60LL * offset).date()))
            return true;
    return false;
}

} // namespace

bool DueRules::IsDue(const ScheduleEntry::Parts& entry, const QDate& date, const QTime& minute) {
    const QDateTime now = Naive(date, QTime(minute.hour(), minute.minute()));
    return PlainTest(entry, now) || RepeatTest(entry, now);
}

QString DueRules::GetWeekdayOrdinal(const QDate& date) {
    static const char* const Places[] = {"First", "Second", "Third", "Fourth", "Fifth"};
    const int place = (date.day() - 1) / 7;
    QString result = QString::fromLatin1(Places[place]);
    if (date.day() + 7 > date.daysInMonth())
        result += QStringLiteral(" Last");
    return result;
}

} // namespace Mailcore
