#include "mailcore/schedule/DueRules.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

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

// The fields of a moment that a when text's format shows: "HH:mm", "MMM dd HH:mm" or
// "MMM dd, yyyy HH:mm". Two moments give the same text in a format when these fields are equal.
enum class Fields { Time, MonthDayTime, All };

bool SameFields(const QDateTime& a, const QDateTime& b, Fields fields) {
    const QTime at = a.time(), bt = b.time();
    if (at.hour() != bt.hour() || at.minute() != bt.minute())
        return false;
    if (fields == Fields::Time)
        return true;
    const QDate ad = a.date(), bd = b.date();
    if (ad.month() != bd.month() || ad.day() != bd.day())
        return false;
    return fields == Fields::MonthDayTime || ad.year() == bd.year();
}

// The minute judged in each format of the when texts, made once per minute: a scan judges
// every line of every schedule file against the same minute.
struct NowTexts {
    QDateTime now;
    QString time, yearly, specific, day;
};

const NowTexts& TextsOf(const QDateTime& now) {
    thread_local NowTexts texts;
    if (texts.now != now)
        texts = {now, Format(now, TimeFormat), Format(now, YearlyFormat),
                 Format(now, SpecificFormat), QLocale::c().toString(now.date(), u"dd")};
    return texts;
}

// The plain text equals now's, or one of the repeats after the base moment falls on now. base
// is a naive wall-clock moment; the repeats step from it in whole minutes.
bool Matches(const QString& nowText, const QString& plainText, const QDateTime& base,
             const QDateTime& now, const ScheduleEntry::Parts& entry, Fields fields) {
    if (plainText == nowText)
        return true;
    if (!base.isValid())
        return false;
    for (int k = 1; k <= entry.Times; ++k) {
        // The offset is a 16-bit number of minutes; past its range nothing matches.
        const int offset = int(entry.Interval) * k;
        if (offset > std::numeric_limits<qint16>::max() ||
            offset < std::numeric_limits<qint16>::min())
            return false;
        if (SameFields(base.addSecs(qint64(offset) * 60), now, fields))
            return true;
    }
    return false;
}

bool TimeTest(const ScheduleEntry::Parts& entry, const QDateTime& now) {
    const QString time = entry.When.right(5);
    const QTime base = ReadTime(time);
    const QDate anyDay(2000, 1, 1);
    return Matches(TextsOf(now).time, time, base.isValid() ? Naive(anyDay, base) : QDateTime(), now,
                   entry, Fields::Time);
}

} // namespace

bool DueRules::IsDue(const ScheduleEntry::Parts& entry, const QDate& date, const QTime& minute) {
    const QDateTime now = Naive(date, QTime(minute.hour(), minute.minute()));
    const NowTexts& texts = TextsOf(now);
    const QString& when = entry.When;
    if (entry.Kind == u"Yearly") {
        const QDateTime base =
            ReadMoment(QString::number(date.year()) + u' ' + when, DateLayout::YearMonthDay);
        return Matches(texts.yearly, when, base, now, entry, Fields::MonthDayTime);
    }
    if (entry.Kind == u"Monthly") {
        if (when.left(8) == QLatin1String(ScheduleEntry::LastDay))
            return date.day() == date.daysInMonth() && TimeTest(entry, now);
        if (GetWeekdayOrdinal(date).contains(Word(when, 0)) &&
            Word(when, 1) == ScheduleEntry::WeekdayName(date.dayOfWeek()) && TimeTest(entry, now))
            return true;
        return when.left(2) == texts.day && TimeTest(entry, now);
    }
    if (entry.Kind == u"Weekly")
        return Word(when, 0) == ScheduleEntry::WeekdayName(date.dayOfWeek()) &&
               TimeTest(entry, now);
    if (entry.Kind == u"Daily") {
        const QTime base = ReadTime(when);
        return Matches(texts.time, when, base.isValid() ? Naive(date, base) : QDateTime(), now,
                       entry, Fields::Time);
    }
    if (entry.Kind == u"Specific")
        return Matches(texts.specific, when, ReadMoment(when, DateLayout::MonthDayYear), now, entry,
                       Fields::All);
    return false;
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
