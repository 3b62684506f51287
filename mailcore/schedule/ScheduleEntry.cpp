/*
 * Builds and takes apart the lines of a template's schedule file, and maps template names to
 * schedule file paths and back. Every writer goes through Line, which pads the kind word to
 * KindWidth and appends the repeat part. Parse reads back exactly that layout, so the writers and
 * Parse must change together. Month, weekday and time texts come from the C locale.
 */
#include "mailcore/schedule/ScheduleEntry.h"

#include "mailcore/services/SafeName.h"

#include <QLocale>

namespace Mailcore {

namespace {

// A 16-bit number, or nothing for text that is no such number.
std::optional<qint16> Number(const QString& text) {
    // toShort fails for empty text, non-digits and values outside -32768 to 32767, so "40000"
    // yields nothing.
    bool ok = false;
    const qint16 value = text.trimmed().toShort(&ok);
    return ok ? std::optional<qint16>(value) : std::nullopt;
}

// The text after the first open up to the next close; the rest of the text when close is missing,
// and empty when open is.
QString Between(const QString& text, const QString& open, const QString& close) {
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

} // namespace

QString ScheduleEntry::MonthName(int month) {
    return QLocale::c().monthName(month, QLocale::ShortFormat);
}

QString ScheduleEntry::WeekdayName(int weekday) {
    return QLocale::c().dayName(weekday, QLocale::ShortFormat);
}

QString ScheduleEntry::TimeText(const QTime& time) {
    return QLocale::c().toString(time, u"HH:mm");
}

QString ScheduleEntry::Line(const QString& kind, const QString& when,
                            const std::optional<Repeat>& repeat) {
    // The repeat digits go in as typed: Interval "010" and Times "3" give " (R: I 010 T 3)".
    QString line = kind.leftJustified(KindWidth, u' ') + when;
    if (repeat)
        line += u" (R: I " + repeat->Interval + u" T " + repeat->Times + u')';
    return line;
}

QString ScheduleEntry::Yearly(const QDate& monthDay, const QTime& time,
                              const std::optional<Repeat>& repeat) {
    return Line(QStringLiteral("Yearly"),
                MonthName(monthDay.month()) + u' ' +
                    QStringLiteral("%1").arg(monthDay.day(), 2, 10, QChar(u'0')) + u' ' +
                    TimeText(time),
                repeat);
}

QString ScheduleEntry::MonthlyByDay(int day, const QTime& time,
                                    const std::optional<Repeat>& repeat) {
    // Day 0 writes the "Last Day" text that DueRules matches against the month's last day; day 7
    // writes "07".
    const QString dayText =
        day == 0 ? QString::fromLatin1(LastDay) : QStringLiteral("%1").arg(day, 2, 10, QChar(u'0'));
    return Line(QStringLiteral("Monthly"), dayText + u' ' + TimeText(time), repeat);
}

QString ScheduleEntry::MonthlyByWeekday(const QString& ordinal, int weekday, const QTime& time,
                                        const std::optional<Repeat>& repeat) {
    return Line(QStringLiteral("Monthly"),
                ordinal + u' ' + WeekdayName(weekday) + u' ' + TimeText(time), repeat);
}

QString ScheduleEntry::Weekly(int weekday, const QTime& time, const std::optional<Repeat>& repeat) {
    return Line(QStringLiteral("Weekly"), WeekdayName(weekday) + u' ' + TimeText(time), repeat);
}

QString ScheduleEntry::Daily(const QTime& time, const std::optional<Repeat>& repeat) {
    return Line(QStringLiteral("Daily"), TimeText(time), repeat);
}

QString ScheduleEntry::Specific(const QDate& date, const QTime& time,
                                const std::optional<Repeat>& repeat) {
    return Line(QStringLiteral("Specific"),
                QLocale::c().toString(date, u"MMM dd, yyyy") + u' ' + TimeText(time), repeat);
}

ScheduleEntry::Parts ScheduleEntry::Parse(const QString& line) {
    Parts parts;
    // For "Daily     09:00 (R: I 15 T 4)" the Kind is "Daily", the rest is "09:00 (R: I 15 T 4)",
    // the When is "09:00", the Interval is 15 and the Times is 4.
    parts.Kind = line.left(KindWidth).trimmed();
    const QString rest = line.mid(KindWidth).trimmed();
    const qsizetype open = rest.indexOf(u" (");
    parts.When = open < 0 ? rest : rest.left(open);
    if (open < 0)
        return parts;
    // Both numbers are sought in the whole rest, after its first " I " and " T "; a missing ")"
    // leaves the times text running to the end.
    const auto interval = Number(Between(rest, QStringLiteral(" I "), QStringLiteral(" T ")));
    const auto times = Number(Between(rest, QStringLiteral(" T "), QStringLiteral(")")));
    // A repeat part with a number that cannot be read is no repeat at all.
    if (interval && times) {
        parts.Interval = *interval;
        parts.Times = *times;
    }
    return parts;
}

QString ScheduleEntry::FilePath(const QString& templatesPath, const QString& templateName) {
    return SafeName::FilePath(templatesPath, QString::fromLatin1(FilePrefix), templateName,
                              QString::fromLatin1(FileSuffix));
}

QString ScheduleEntry::TemplateName(const QString& fileName) {
    // For "sche_News.dll" the prefix is 5 characters and the size is 13, so the name is the 4
    // characters between, "News". The last four characters are dropped without checking that they
    // are FileSuffix.
    const qsizetype prefix = qsizetype(qstrlen(FilePrefix));
    if (!fileName.startsWith(QLatin1String(FilePrefix)) || fileName.size() <= prefix + 4)
        return {};
    const QString name = fileName.mid(prefix, fileName.size() - prefix - 4);
    return SafeName::IsSafe(name) ? name : QString();
}

} // namespace Mailcore
