/*
 * Tests CaptionRow::Fit. A control whose caption needs more than its designed width grows to that
 * width, and every later control moves right by the same amount, so gaps stay: 1200 over 1050
 * moves the second left from 1290 to 1440, and then 1900 over 1680 adds 220 more to the third.
 * Tops stay as designed.
 */
#include "app/shell/CaptionRow.h"

#include <gtest/gtest.h>

namespace Tavrel {
namespace {

TEST(CaptionRow, AWideCaptionGrowsItsControlAndMovesTheRestKeepingTheGaps) {
    const QList<TwipRect> designed{{135, 0, 1050, 195}, {1290, 0, 1680, 195}, {3060, 0, 1500, 300}};
    const struct {
        QList<double> needed;
        QList<double> lefts;
        QList<double> widths;
    } cases[] = {
        {{900, 0, 0}, {135, 1290, 3060}, {1050, 1680, 1500}},
        {{1200, 0, 0}, {135, 1440, 3210}, {1200, 1680, 1500}},
        {{1200, 1900, 0}, {135, 1440, 3430}, {1200, 1900, 1500}},
        {{0, 0, 2000}, {135, 1290, 3060}, {1050, 1680, 2000}},
    };
    for (const auto& c : cases) {
        const QList<TwipRect> row = CaptionRow::Fit(designed, c.needed);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(row[i].Left, c.lefts[i]) << i;
            EXPECT_EQ(row[i].Width, c.widths[i]) << i;
            EXPECT_EQ(row[i].Top, designed[i].Top);
        }
    }
}

} // namespace
} // namespace Tavrel
