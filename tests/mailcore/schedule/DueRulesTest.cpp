/*
 * Table tests for DueRules::IsDue, which decides whether a schedule line is due at one date and
 * minute, and for DueRules::GetWeekdayOrdinal. Each INSTANTIATE_TEST_SUITE_P group feeds DueCase
 * rows to the one JudgesTheMinute test. CaseName turns each row into a test name, and PrintTo
 * renders a row when a check fails. The groups cover month ends, leap days, nth and last weekdays,
 * repeats that cross midnight or a month end, odd repeat numbers and strict parsing of the date
 * and time text.
 */
#include "mailcore/schedule/DueRules.h"

#include <gtest/gtest.h>

using Mailcore::DueRules;

namespace {

// One table row: a schedule line, the date and minute it is judged at, and whether IsDue must
// report it as due then.
struct DueCase {
    const char* line;
    QDate date;
    QTime minute;
    bool due;
};

// gtest calls this to show a failing parameter, so a failure reads as the quoted line with an ISO
// date and HH:mm time instead of raw struct bytes.
void PrintTo(const DueCase& c, std::ostream* os) {
    *os << '"' << c.line << "\" at " << c.date.toString(Qt::ISODate).toStdString() << ' '
        << c.minute.toString(u"HH:mm").toStdString();
}

// The line, the date and the minute in letters and digits:
// Monthly_Last_Day_10_00_on_2024_02_29_at_10_00.
std::string CaseName(const testing::TestParamInfo<DueCase>& info) {
    // gtest accepts only ASCII letters, digits and underscores in parameter names and rejects
    // duplicates, so each row must differ from the others in its line, date or minute.
    const DueCase& c = info.param;
    const QString text = QString::fromLatin1(c.line) + " on " + c.date.toString(Qt::ISODate) +
                         " at " + c.minute.toString(u"HH:mm");
    std::string name;
    for (const QChar ch : text) {
        // Any other character, such as a space, colon, dash or parenthesis, becomes one
        // underscore, and only when the name so far does not already end in one. Runs like "   "
        // therefore collapse, and nothing is added at the start while the name is still empty.
        if (ch.unicode() < 128 && ch.isLetterOrNumber())
            name += char(ch.unicode());
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    // Drops a trailing underscore, such as the one left by the closing ")" of "(R: I 30 T 2)".
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// Stateless fixture; every check lives in the parameter rows.
class DueRulesTable : public testing::TestWithParam<DueCase> {};

TEST_P(DueRulesTable, JudgesTheMinute) {
    const DueCase& c = GetParam();
    // The line is Latin-1 text, so it is widened to QString before being judged.
    EXPECT_EQ(DueRules::IsDue(QString::fromLatin1(c.line), c.date, c.minute), c.due);
}

// "Last Day" means the 29th in February 2024 but the 28th in February 2023, "31" fires only in
// months that have a 31st, and "Feb 29" does not move to Feb 28 or Mar 1 in 2025. With "(R: I 30 T
// 2)" the repeats come at 10:30 and 11:00, so 11:00 on 2024-02-29 is due. A repeat of a Feb 29
// entry in a non-leap year is not due, because the entry itself never fired.
INSTANTIATE_TEST_SUITE_P(
    MonthEndsAndLeapYears, DueRulesTable,
    testing::Values(DueCase{"Monthly   Last Day 10:00", {2024, 2, 29}, {10, 0}, true},
                    DueCase{"Monthly   Last Day 10:00", {2024, 2, 28}, {10, 0}, false},
                    DueCase{"Monthly   Last Day 10:00", {2023, 2, 28}, {10, 0}, true},
                    DueCase{"Monthly   Last Day 10:00", {2024, 4, 30}, {10, 0}, true},
                    DueCase{"Monthly   Last Day 10:00", {2023, 12, 31}, {10, 0}, true},
                    DueCase{"Monthly   Last Day 10:00", {2023, 12, 31}, {10, 1}, false},
                    DueCase{"Monthly   31 10:00", {2024, 4, 30}, {10, 0}, false},
                    DueCase{"Monthly   31 10:00", {2024, 5, 31}, {10, 0}, true},
                    DueCase{"Yearly    Feb 29 10:00", {2024, 2, 29}, {10, 0}, true},
                    DueCase{"Yearly    Feb 29 10:00", {2025, 2, 28}, {10, 0}, false},
                    DueCase{"Yearly    Feb 29 10:00", {2025, 3, 1}, {10, 0}, false},
                    DueCase{"Yearly    Feb 29 10:00 (R: I 30 T 2)", {2024, 2, 29}, {11, 0}, true},
                    DueCase{"Yearly    Feb 29 10:00 (R: I 30 T 2)", {2025, 3, 1}, {10, 30}, false}),
    CaseName);

// "Fifth Tue" matches only in a month with five Tuesdays. "Last Tue" is the fourth Tuesday in
// February 2024 and the fifth in April 2024, while "Fourth Tue" stays on the fourth even when a
// fifth follows.
INSTANTIATE_TEST_SUITE_P(
    FifthAndLastWeekdays, DueRulesTable,
    // February 2024 has four Tuesdays (6 ... 27), April 2024 five (2 ... 30).
    testing::Values(DueCase{"Monthly   Fifth Tue 09:00", {2024, 2, 27}, {9, 0}, false},
                    DueCase{"Monthly   Fifth Tue 09:00", {2024, 4, 30}, {9, 0}, true},
                    DueCase{"Monthly   Last Tue 09:00", {2024, 2, 27}, {9, 0}, true},
                    DueCase{"Monthly   Last Tue 09:00", {2024, 4, 23}, {9, 0}, false},
                    DueCase{"Monthly   Last Tue 09:00", {2024, 4, 30}, {9, 0}, true},
                    DueCase{"Monthly   Fourth Tue 09:00", {2024, 2, 27}, {9, 0}, true},
                    DueCase{"Monthly   Fourth Tue 09:00", {2024, 4, 23}, {9, 0}, true},
                    DueCase{"Monthly   Fourth Tue 09:00", {2024, 4, 30}, {9, 0}, false},
                    DueCase{"Monthly   Second Tue 09:00", {2024, 4, 9}, {9, 0}, true},
                    DueCase{"Monthly   Second Tue 09:00", {2024, 4, 10}, {9, 0}, false},
                    DueCase{"Weekly    Tue 09:00", {2024, 4, 9}, {9, 0}, true},
                    DueCase{"Weekly    Tue 09:00", {2024, 4, 10}, {9, 0}, false}),
    CaseName);

// One 30-minute repeat after 23:30 lands at 00:00 on the next date, and 00:30 would be a second
// repeat that T 1 does not allow. For the Specific row with I 1440 T 2, the repeats fall one and
// two days later, on Mar 6 and Mar 7 at 10:00, so Mar 8 is past them.
INSTANTIATE_TEST_SUITE_P(
    RepeatsAcrossMidnight, DueRulesTable,
    // 2024-01-01 is a Monday.
    testing::Values(
        DueCase{"Daily     23:30 (R: I 30 T 1)", {2024, 1, 1}, {23, 30}, true},
        DueCase{"Daily     23:30 (R: I 30 T 1)", {2024, 1, 2}, {0, 0}, true},
        DueCase{"Daily     23:30 (R: I 30 T 1)", {2024, 1, 2}, {0, 30}, false},
        // A repeat past midnight falls on the next day, never on the entry's
        // own day before its time.
        DueCase{"Weekly    Mon 23:30 (R: I 30 T 1)", {2024, 1, 1}, {0, 0}, false},
        DueCase{"Weekly    Mon 23:30 (R: I 30 T 1)", {2024, 1, 2}, {0, 0}, true},
        DueCase{"Yearly    Dec 31 23:30 (R: I 30 T 1)", {2024, 12, 31}, {23, 30}, true},
        DueCase{"Yearly    Dec 31 23:30 (R: I 30 T 1)", {2025, 1, 1}, {0, 0}, true},
        DueCase{"Specific  Mar 05, 2024 23:50 (R: I 15 T 1)", {2024, 3, 6}, {0, 5}, true},
        DueCase{"Specific  Mar 05, 2024 23:50 (R: I 15 T 1)", {2024, 3, 5}, {0, 5}, false},
        DueCase{"Specific  Mar 05, 2024 14:30", {2024, 3, 5}, {14, 30}, true},
        DueCase{"Specific  Mar 05, 2024 14:30", {2025, 3, 5}, {14, 30}, false},
        DueCase{"Specific  Mar 05, 2024 10:00 (R: I 1440 T 2)", {2024, 3, 7}, {10, 0}, true},
        DueCase{"Specific  Mar 05, 2024 10:00 (R: I 1440 T 2)", {2024, 3, 8}, {10, 0}, false}),
    CaseName);

// 23:54 plus 6 minutes is 00:00 on the next day. That day is May 1 for "Monthly 31" only if April
// had a 31st, which it does not. For "Last Day", Mar 1 follows Feb 29 2024 but Mar 31 does not
// follow a last day, and Mar 1 also follows the fifth Thursday of February 2024.
INSTANTIATE_TEST_SUITE_P(
    RepeatsIntoTheNextMonth, DueRulesTable,
    // 2024-12-31 is a Tuesday, the 31st and the last day of its month; 2024-02-29 a Thursday.
    testing::Values(DueCase{"Weekly    Tue 23:54 (R: I 6 T 1)", {2024, 12, 31}, {0, 0}, false},
                    DueCase{"Weekly    Tue 23:54 (R: I 6 T 1)", {2024, 12, 31}, {23, 54}, true},
                    DueCase{"Weekly    Tue 23:54 (R: I 6 T 1)", {2025, 1, 1}, {0, 0}, true},
                    DueCase{"Weekly    Tue 23:54 (R: I 6 T 1)", {2025, 1, 1}, {0, 6}, false},
                    DueCase{"Monthly   31 23:54 (R: I 6 T 1)", {2024, 12, 31}, {0, 0}, false},
                    DueCase{"Monthly   31 23:54 (R: I 6 T 1)", {2025, 1, 1}, {0, 0}, true},
                    DueCase{"Monthly   31 23:54 (R: I 6 T 1)", {2024, 5, 1}, {0, 0}, false},
                    DueCase{"Monthly   Last Day 23:54 (R: I 6 T 1)", {2024, 2, 29}, {0, 0}, false},
                    DueCase{"Monthly   Last Day 23:54 (R: I 6 T 1)", {2024, 3, 1}, {0, 0}, true},
                    DueCase{"Monthly   Last Day 23:54 (R: I 6 T 1)", {2024, 3, 31}, {0, 0}, false},
                    DueCase{"Monthly   Last Tue 23:54 (R: I 6 T 1)", {2025, 1, 1}, {0, 0}, true},
                    DueCase{"Monthly   Fifth Thu 23:54 (R: I 6 T 1)", {2024, 3, 1}, {0, 0}, true},
                    DueCase{
                        "Monthly   Fifth Thu 23:54 (R: I 6 T 1)", {2024, 2, 29}, {0, 0}, false}),
    CaseName);

// A leading zero still reads as ten minutes. An interval that is not a number or is out of range,
// a zero count, a negative interval or a zero interval yields no extra due minute, and the base
// minute stays due. An unknown kind, an empty line and a lower-case kind are never due.
INSTANTIATE_TEST_SUITE_P(
    RepeatNumbers, DueRulesTable,
    // 20000 minutes after 00:00 is 21:20; twice that leaves the 16-bit range and matches nothing
    // (it would be 18:40).
    testing::Values(DueCase{"Daily     00:00 (R: I 20000 T 2)", {2024, 1, 1}, {21, 20}, true},
                    DueCase{"Daily     00:00 (R: I 20000 T 2)", {2024, 1, 1}, {18, 40}, false},
                    DueCase{"Daily     08:00 (R: I 010 T 1)", {2024, 1, 1}, {8, 10}, true},
                    DueCase{"Daily     08:00 (R: I 010 T 1)", {2024, 1, 1}, {8, 20}, false},
                    DueCase{"Daily     08:00 (R: I x T 1)", {2024, 1, 1}, {8, 0}, true},
                    DueCase{"Daily     08:00 (R: I 99999 T 1)", {2024, 1, 1}, {8, 0}, true},
                    DueCase{"Daily     08:00 (R: I 10 T 0)", {2024, 1, 1}, {8, 10}, false},
                    DueCase{"Daily     08:00 (R: I -10 T 1)", {2024, 1, 1}, {7, 50}, false},
                    DueCase{"Daily     08:00 (R: I 0 T 5)", {2024, 1, 1}, {8, 0}, true},
                    DueCase{"Hourly    08:00", {2024, 1, 1}, {8, 0}, false},
                    DueCase{"", {2024, 1, 1}, {8, 0}, false},
                    DueCase{"daily     08:00", {2024, 1, 1}, {8, 0}, false}),
    CaseName);

// In every row the base minute is not the minute being checked, so each row shows whether the
// repeat was accepted, which depends only on how the when text parses.
INSTANTIATE_TEST_SUITE_P(
    StrictWhenTexts, DueRulesTable,
    // A repeat counts only from a when text that reads as a date and time: two-digit fields,
    // English month abbreviations in any letter case, real dates.
    testing::Values(
        DueCase{"Daily     8:00 (R: I 10 T 1)", {2024, 1, 1}, {8, 10}, false},
        DueCase{"Daily     24:00 (R: I 10 T 1)", {2024, 1, 2}, {0, 10}, false},
        DueCase{"Daily     08:0x (R: I 10 T 1)", {2024, 1, 1}, {8, 10}, false},
        DueCase{"Yearly    feb 29 10:00 (R: I 30 T 2)", {2024, 2, 29}, {11, 0}, true},
        DueCase{"Yearly    Feb 30 10:00 (R: I 30 T 2)", {2024, 3, 1}, {10, 30}, false},
        DueCase{"Yearly    Feb 9 10:00 (R: I 30 T 2)", {2024, 2, 9}, {10, 30}, false},
        DueCase{"Yearly    Fev 09 10:00 (R: I 30 T 2)", {2024, 2, 9}, {10, 30}, false},
        DueCase{"Specific  MAR 05, 2024 14:30 (R: I 15 T 1)", {2024, 3, 5}, {14, 45}, true},
        DueCase{"Specific  Mar 5, 2024 14:30 (R: I 15 T 1)", {2024, 3, 5}, {14, 45}, false},
        DueCase{"Specific  Mar 05 2024 14:30 (R: I 15 T 1)", {2024, 3, 5}, {14, 45}, false}),
    CaseName);

// The ordinal is the weekday's place in its month, with " Last" added when no later day of that
// weekday is left in the month. For example, 2024-03-22 is the fourth Friday but the 29th is a
// Friday too, so it gives "Fourth". 2024-03-25 is the fourth Monday and the next Monday is in
// April, so it gives "Fourth Last".
TEST(GetWeekdayOrdinal, PlaceAndLastOfTheMonth) {
    const struct {
        QDate date;
        const char* ordinal;
    } cases[] = {
        {{2024, 3, 1}, "First"},        {{2024, 3, 22}, "Fourth"},
        {{2023, 2, 22}, "Fourth Last"}, {{2024, 3, 29}, "Fifth Last"},
        {{2024, 2, 29}, "Fifth Last"},  {{2024, 3, 25}, "Fourth Last"},
    };
    // The day of the month is streamed so that a failure shows which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(DueRules::GetWeekdayOrdinal(c.date), QLatin1String(c.ordinal)) << c.date.day();
}

} // namespace
