#include "app/shell/MainLayout.h"

#include <gtest/gtest.h>

namespace Tavrel {
namespace {

constexpr double Status = 375;

struct Case {
    double width;
    double height;
    bool expanded;
    bool plain;
};

class MainLayoutRules : public ::testing::TestWithParam<Case> {};

TEST_P(MainLayoutRules, PlacesEveryControlByTheRule) {
    const Case c = GetParam();
    MainGeometry g = MainGeometry::Designed();
    if (c.expanded)
        g = MainLayout::Expand(g, c.plain);
    g = MainLayout::Arrange(g, c.width, c.height, Status, {c.expanded, c.plain});
    const double F = g.fra2.Width;
    const double G = g.fra2.Height;

    EXPECT_EQ(F, c.width - 180);
    EXPECT_EQ(g.fra2.Bottom(), c.height - Status - 45);
    EXPECT_EQ(g.cbb0.Width, g.cbb1.Width);
    EXPECT_EQ(g.cbb6.Width, g.cbb1.Width);
    EXPECT_DOUBLE_EQ(g.sbtMain[2].Right(), F - 75);
    for (const TwipRect& box : {g.txt[0], g.txt[1], g.txt[2], g.utbSubject, g.cbb2})
        EXPECT_EQ(box.Right(), F - 90);
    EXPECT_EQ(g.sbt2.Left, g.lsv0.Right() + 90);
    EXPECT_EQ(g.sbt21.Left, g.sbt2.Right() + 90);
    EXPECT_EQ(g.sbt5.Left, g.sbt21.Right() + 90);
    EXPECT_EQ(g.sbt3.Left, g.sbt5.Right() + 90);
    EXPECT_EQ(g.sbt4.Left, g.sbt3.Right());
    EXPECT_EQ(g.sbt4.Right(), F - 90);

    const TwipRect& body = c.plain ? g.utbContent : g.sst;
    EXPECT_EQ(body.Right(), F - 90);
    EXPECT_EQ(body.Bottom(), G - 90);
    EXPECT_EQ(body.Top, c.expanded ? 180 : 2940);
    for (const TwipRect& view : {g.dhe, g.utbSource, g.web}) {
        EXPECT_EQ(view.Width, g.sst.Width - 180);
        EXPECT_EQ(view.Height, g.sst.Height - 580);
    }
    if (c.expanded && !c.plain)
        EXPECT_EQ(g.fra3.Top, 100);
    else
        EXPECT_EQ(g.fra3.Top, 2880);
    // A second pass over its own result changes nothing.
    EXPECT_EQ(MainLayout::Arrange(g, c.width, c.height, Status, {c.expanded, c.plain}), g);
}

INSTANTIATE_TEST_SUITE_P(
    ClientSizes, MainLayoutRules,
    ::testing::Values(Case{15600, 9000, false, true}, Case{15600, 9000, false, false},
                      Case{15600, 9000, true, true}, Case{15600, 9000, true, false},
                      Case{19200, 14400, false, true}, Case{12345.5, 8000, true, false},
                      Case{28800, 16000, true, true}));

TEST(MainLayout, DesignedClientAreaGivesTheHeaderBoxesOneThirdOfTheRest) {
    const MainGeometry g = MainLayout::Arrange(MainGeometry::Designed(), 15600, 9000, Status, {});
    EXPECT_EQ(g.cbb6.Width, 2370);
    EXPECT_EQ(g.sbtMain[0].Left, 3750);
    EXPECT_EQ(g.cbb1.Left, 12585);
    EXPECT_EQ(g.utbContent, (TwipRect{90, 2940, 14535 + 705, 7485 - 2940 - 90}));
}

TEST(MainLayout, TooNarrowForTheHeaderRowKeepsTheBoxWidthsAndChainsThePositions) {
    const MainGeometry before =
        MainLayout::Arrange(MainGeometry::Designed(), 15600, 9000, Status, {});
    const MainGeometry g = MainLayout::Arrange(before, 6000, 9000, Status, {});
    for (const TwipRect& box : {g.cbb6, g.cbb0, g.cbb1})
        EXPECT_EQ(box.Width, before.cbb0.Width);
    EXPECT_EQ(g.sbtMain[0].Left, g.cbb6.Right() + 90);
    EXPECT_EQ(g.sbtMain[2].Left, g.cbb1.Right() + 90);
}

// Narrow, as at a scale factor of 2 on a small screen, the header boxes keep a readable width
// instead of shrinking to their arrows; the row's positions still follow from the widths.
TEST(MainLayout, NarrowHeaderBoxesKeepTheirMinimumWidth) {
    const MainGeometry g = MainLayout::Arrange(MainGeometry::Designed(), 9600, 9000, Status, {});
    for (const TwipRect& box : {g.cbb6, g.cbb0, g.cbb1})
        EXPECT_EQ(box.Width, 1200);
    EXPECT_EQ(g.sbtMain[0].Left, g.cbb6.Right() + 90);
    EXPECT_EQ(g.sbtMain[2].Left, g.cbb1.Right() + 90);
}

TEST(MainLayout, ATinyClientAreaAppliesNoNegativeSize) {
    const MainGeometry before = MainGeometry::Designed();
    const MainGeometry g = MainLayout::Arrange(before, 100, 1000, Status, {});
    EXPECT_EQ(g.fra2.Height, before.fra2.Height);
    EXPECT_EQ(g.fra2.Width, before.fra2.Width);
    EXPECT_GE(g.lsv0.Width, 0);
    EXPECT_GE(g.sst.Height, 0);
    EXPECT_GE(g.dhe.Height, 0);
}

TEST(MainLayout, ExpandAndRestoreMoveOnlyTheShownBody) {
    MainGeometry g = MainLayout::Arrange(MainGeometry::Designed(), 15600, 9000, Status, {});
    const double G = g.fra2.Height;
    g.lsv0.Height = 900;

    const MainGeometry rich = MainLayout::Expand(g, false);
    EXPECT_EQ(rich.sst.Top, 180);
    EXPECT_EQ(rich.sst.Bottom(), G - 90);
    EXPECT_EQ(rich.dhe.Height, rich.sst.Height - 580);
    EXPECT_EQ(rich.fra3.Top, 120);
    EXPECT_EQ(rich.utbContent, g.utbContent);

    const MainGeometry back = MainLayout::Restore(rich, false);
    EXPECT_EQ(back.sst.Top, 2940);
    EXPECT_EQ(back.sst.Bottom(), G - 90);
    EXPECT_EQ(back.fra3.Top, 2880);
    EXPECT_EQ(back.lsv0.Height, 300);

    const MainGeometry plain = MainLayout::Expand(g, true);
    EXPECT_EQ(plain.utbContent.Top, 180);
    EXPECT_EQ(plain.utbContent.Bottom(), G - 90);
    EXPECT_EQ(plain.sst, g.sst);
    EXPECT_EQ(plain.fra3, g.fra3);
}

} // namespace
} // namespace Tavrel
