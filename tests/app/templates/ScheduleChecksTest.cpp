/*
 * Checks the limits ScheduleChecks puts on a schedule's interval and on its number of sends from a
 * start time.
 */
#include "app/templates/ScheduleChecks.h"

#include <gtest/gtest.h>

using Tavrel::ScheduleChecks;

TEST(ScheduleChecks, IntervalAndTimesLimits) {
    // Leading zeros are accepted ("010" passes), while "5", an empty string and "99999" are out of
    // range.
    for (const auto& [interval, passes] :
         {std::pair{"5", false}, {"6", true}, {"", false}, {"010", true}, {"99999", false}})
        EXPECT_EQ(ScheduleChecks::IntervalPasses(QString::fromLatin1(interval)), passes)
            << interval;

    // The runs must fit the day from the start: 240 × 6 from midnight passes and 241 fails; one
    // run at 23:50 with interval 10 passes and two fail.
    const struct {
        const char* times;
        const char* interval;
        QTime start;
        bool passes;
    } cases[] = {
        {"0", "30", {8, 0}, false},    {"1", "30", {8, 0}, true},   {"", "30", {8, 0}, false},
        {"1", "", {8, 0}, false},      {"1", "10", {23, 50}, true}, {"2", "10", {23, 50}, false},
        {"240", "6", {0, 0}, true},    {"241", "6", {0, 0}, false}, {"1", "1", {23, 59}, true},
        {"999", "999", {0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleChecks::TimesPass(QString::fromLatin1(c.times),
                                            QString::fromLatin1(c.interval), c.start),
                  c.passes)
            << c.times << " x " << c.interval << " at " << c.start.toString().toStdString();
}
