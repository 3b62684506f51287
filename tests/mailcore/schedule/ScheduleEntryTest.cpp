/*
 * Tests that the ScheduleEntry builders write each kind of schedule line in fixed English and with
 * a fixed layout. Each line is then parsed back into kind, when text, interval and count, and the
 * parsed parts must be found due by DueRules at the row's minute. A second test checks how
 * template names map to schedule file paths and back, and which names are refused.
 */
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/schedule/DueRules.h"

#include <gtest/gtest.h>

#include <QLocale>

using Mailcore::ScheduleEntry;

namespace {

struct LineCase {
    QString line;
    const char* expected;
    // A minute at which the entry is due. For repeating rows this is a repeat minute, so the
    // parsed interval and count matter.
    QDate date; // a minute at which the entry is due
    QTime time;
};

QList<LineCase> Lines() {
    // The interval is given as "010" and is written into the line as given, yet Parse must read it
    // as the number 10, with a count of 3.
    const ScheduleEntry::Repeat repeat{QStringLiteral("010"), QStringLiteral("3")};
    const QTime time(8, 5);
    // Repeating rows are checked at 08:05 plus one, two or three repeats: 08:15, 08:25 or 08:35.
    // Specific is checked at 14:30 plus 10 minutes, which is 14:40.
    return {
        {ScheduleEntry::Yearly({2000, 3, 5}, time), "Yearly    Mar 05 08:05", {2024, 3, 5}, time},
        {ScheduleEntry::Yearly({2000, 12, 31}, time, repeat),
         "Yearly    Dec 31 08:05 (R: I 010 T 3)",
         {2024, 12, 31},
         {8, 35}},
        {ScheduleEntry::MonthlyByDay(7, time), "Monthly   07 08:05", {2024, 5, 7}, time},
        {ScheduleEntry::MonthlyByDay(0, time, repeat),
         "Monthly   Last Day 08:05 (R: I 010 T 3)",
         {2024, 6, 30},
         {8, 15}},
        {ScheduleEntry::MonthlyByWeekday(QStringLiteral("Second"), 2, time),
         "Monthly   Second Tue 08:05",
         {2024, 4, 9},
         time},
        {ScheduleEntry::MonthlyByWeekday(QStringLiteral("Last"), 7, time, repeat),
         "Monthly   Last Sun 08:05 (R: I 010 T 3)",
         {2024, 4, 28},
         {8, 25}},
        {ScheduleEntry::Weekly(1, time), "Weekly    Mon 08:05", {2024, 1, 1}, time},
        {ScheduleEntry::Weekly(5, time, repeat),
         "Weekly    Fri 08:05 (R: I 010 T 3)",
         {2024, 1, 5},
         {8, 15}},
        {ScheduleEntry::Daily(time), "Daily     08:05", {2024, 1, 1}, time},
        {ScheduleEntry::Daily(time, repeat),
         "Daily     08:05 (R: I 010 T 3)",
         {2024, 1, 1},
         {8, 35}},
        {ScheduleEntry::Specific({2024, 3, 5}, {14, 30}),
         "Specific  Mar 05, 2024 14:30",
         {2024, 3, 5},
         {14, 30}},
        {ScheduleEntry::Specific({2024, 3, 5}, {14, 30}, repeat),
         "Specific  Mar 05, 2024 14:30 (R: I 010 T 3)",
         {2024, 3, 5},
         {14, 40}},
    };
}

// Lines are written in fixed English whatever the user's locale, read back into their parts,
// and found due by the scanner's rules at their own minute.
TEST(ScheduleEntry, EveryKindRoundTripsUnderAnyLocale) {
    // A German default locale would produce other month and weekday names if a builder formatted
    // through the default locale, so each line is checked under both.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const LineCase& c : Lines()) {
            SCOPED_TRACE(c.expected);
            EXPECT_EQ(c.line, QLatin1String(c.expected));
            const auto parts = ScheduleEntry::Parse(c.line);
            // The kind fills the first ten characters, padded with spaces, and the when text runs
            // from there up to " (", where the repeat part begins.
            EXPECT_EQ(parts.Kind, c.line.left(10).trimmed());
            EXPECT_EQ(parts.When, c.line.mid(10).section(QStringLiteral(" ("), 0, 0));
            const bool repeats = c.line.contains(u" (");
            EXPECT_EQ(parts.Interval, repeats ? 10 : 0);
            EXPECT_EQ(parts.Times, repeats ? 3 : 0);
            EXPECT_TRUE(Mailcore::DueRules::IsDue(parts, c.date, c.time));
        }
    }
    // Restores the C locale so that later tests do not run under the German default.
    QLocale::setDefault(QLocale::c());
}

TEST(ScheduleEntry, FileNamesAndTemplateNames) {
    // The path is the folder, then "sche_", the template name and ".dll". Non-ASCII names are
    // kept, while names with slashes, tabs or only dots give an empty path.
    EXPECT_EQ(ScheduleEntry::FilePath("/t", "Offer 1"), "/t/sche_Offer 1.dll");
    EXPECT_EQ(ScheduleEntry::FilePath("/t", "Grüße"), "/t/sche_Grüße.dll");
    for (const char* unsafe : {"../x", "a/b", "a\tb", "..", "."})
        EXPECT_TRUE(ScheduleEntry::FilePath("/t", QString::fromUtf8(unsafe)).isEmpty()) << unsafe;

    // TemplateName strips "sche_" and only the last extension, which may be .dll or .bak, so "a
    // b.c" keeps its inner dot. An empty, dot-only or tab-bearing name, or a file without the
    // prefix, gives an empty result.
    EXPECT_EQ(ScheduleEntry::TemplateName("sche_Offer.dll"), "Offer");
    EXPECT_EQ(ScheduleEntry::TemplateName("sche_Offer.bak"), "Offer");
    EXPECT_EQ(ScheduleEntry::TemplateName("sche_a b.c.dll"), "a b.c");
    for (const char* refused : {"sche_.dll", "sche_", "head_x.dll", "sche_a\tb.dll", "sche_...dll"})
        EXPECT_TRUE(ScheduleEntry::TemplateName(QString::fromUtf8(refused)).isEmpty()) << refused;
}

} // namespace
