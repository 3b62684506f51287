#include "app/shell/MainLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// Twips in whole numbers: 12345.5 reads 12345_5.
std::string Twips(double value) {
    std::string text = QString::number(value).toStdString();
    std::replace(text.begin(), text.end(), '.', '_');
    return text;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return Twips(c.width) + "x" + Twips(c.height) + (c.expanded ? "Expanded" : "") +
           (c.plain ? "Plain" : "Rich");
}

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
                      Case{28800, 16000, true, true}),
    CaseName);

TEST(MainLayout, DesignedClientAreaGivesTheHeaderBoxesOneThirdOfTheRest) {
    const MainGeometry g = MainLayout::Arrange(MainGeometry::Designed(), 15600, 9000, Status, {});
    EXPECT_EQ(g.cbb6.Width, 2370);
    EXPECT_EQ(g.sbtMain[0].Left, 3750);
    EXPECT_EQ(g.cbb1.Left, 12585);
    EXPECT_EQ(g.utbContent, (TwipRect{90, 2940, 14535 + 705, 7485 - 2940 - 90}));
}

// The controls of the rows above the body, by name.
std::vector<std::pair<const char*, TwipRect>> Rows(const MainGeometry& g) {
    return {{"lbl32", g.lbl32}, {"cbb6", g.cbb6},           {"sbtMain0", g.sbtMain[0]},
            {"lbl90", g.lbl90}, {"opt0", g.opt0},           {"opt1", g.opt1},
            {"cbb0", g.cbb0},   {"sbtMain1", g.sbtMain[1]}, {"lbl98", g.lbl98},
            {"fra0", g.fra0},   {"cbb1", g.cbb1},           {"sbtMain2", g.sbtMain[2]},
            {"sbt1", g.sbt1},   {"sbt0", g.sbt0},           {"sbt12", g.sbt12},
            {"sbt13", g.sbt13}, {"lbl97", g.lbl97},         {"txt0", g.txt[0]},
            {"lbl95", g.lbl95}, {"txt1", g.txt[1]},         {"lbl94", g.lbl94},
            {"txt2", g.txt[2]}, {"lbl92", g.lbl92},         {"utbSubject", g.utbSubject},
            {"lbl96", g.lbl96}, {"lsv0", g.lsv0},           {"sbt2", g.sbt2},
            {"sbt21", g.sbt21}, {"sbt5", g.sbt5},           {"sbt3", g.sbt3},
            {"sbt4", g.sbt4},   {"lbl93", g.lbl93},         {"fra5", g.fra5},
            {"dtp0", g.dtp0},   {"dtp1", g.dtp1},           {"lbl89", g.lbl89},
            {"fra6", g.fra6},   {"lbl88", g.lbl88},         {"cbb2", g.cbb2}};
}

bool Overlap(const TwipRect& a, const TwipRect& b) {
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

struct Narrow {
    double width;
    double drop; // the extra lines the header and date rows take
};

class NarrowFrames : public ::testing::TestWithParam<Narrow> {};

// A frame too narrow for the header or the date row (as at a scale factor of 2 on a small
// screen) wraps the row into more lines instead of cutting its controls off or shrinking its
// boxes to their arrows; the rows below and the body move down by as much.
TEST_P(NarrowFrames, WrapTheRowsSoEveryControlIsWholeAndReadable) {
    const Narrow c = GetParam();
    const MainGeometry g = MainLayout::Arrange(MainGeometry::Designed(), c.width, 9000, Status, {});
    const double F = g.fra2.Width;
    EXPECT_EQ(g.drop, c.drop);
    for (const TwipRect& box : {g.cbb6, g.cbb0, g.cbb1})
        EXPECT_GE(box.Width, 1200);
    EXPECT_GE(g.cbb2.Width, 1800);
    const auto rows = Rows(g);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [name, r] = rows[i];
        EXPECT_GE(r.Left, 0) << name;
        EXPECT_LE(r.Right(), F - 75) << name;
        for (size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_FALSE(Overlap(r, rows[j].second)) << name << '/' << rows[j].first;
        EXPECT_LT(r.Bottom(), g.utbContent.Top) << name;
    }
    EXPECT_EQ(g.utbContent.Top, 2940 + c.drop);
    EXPECT_EQ(g.utbContent.Bottom(), g.fra2.Height - 90);
    EXPECT_EQ(MainLayout::Arrange(g, c.width, 9000, Status, {}), g);

    // Expanded and back, the body returns below the wrapped rows.
    const MainGeometry rich = MainLayout::Arrange(g, c.width, 9000, Status, {true, false});
    EXPECT_EQ(rich.sst.Top, 180);
    EXPECT_EQ(MainLayout::Restore(rich, false).sst.Top, 2940 + c.drop);
    EXPECT_EQ(MainLayout::Restore(rich, false).fra3.Top, 2880 + c.drop);

    // Wide again, the rows are back in one line each, as if never wrapped.
    EXPECT_EQ(MainLayout::Arrange(g, 15600, 9000, Status, {}),
              MainLayout::Arrange(MainGeometry::Designed(), 15600, 9000, Status, {}));
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowFrames,
                         ::testing::Values(Narrow{12200, 405}, Narrow{9600, 810},
                                           Narrow{6900, 1215}),
                         [](const ::testing::TestParamInfo<Narrow>& info) {
                             return Twips(info.param.width) + "Wide";
                         });

struct Short {
    double height;
    bool roomForBody; // whether packing the rows can leave the body its few lines
};

class ShortFrames : public ::testing::TestWithParam<Short> {};

// A frame too short for the wrapped rows and a body of a few lines (as at a scale factor of 2 on
// a small screen) takes the toolbar's spare height, then packs the rows closer, never so close
// that they touch; the body is what is left below them.
TEST_P(ShortFrames, GiveTheBodyRoomWithoutCoveringARow) {
    const Short c = GetParam();
    constexpr double ToolBarNeeds = 780;
    constexpr double UsableBody = 1180; // a few lines, the rich body's tabs and margins
    const MainGeometry g =
        MainLayout::Arrange(MainGeometry::Designed(), 9600, c.height, Status, {}, ToolBarNeeds);
    EXPECT_EQ(g.fra2.Top, ToolBarNeeds + 15);
    EXPECT_EQ(g.fra2.Bottom(), c.height - Status - 45);
    const auto rows = Rows(g);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [name, r] = rows[i];
        for (size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_FALSE(Overlap(r, rows[j].second)) << name << '/' << rows[j].first;
        EXPECT_LT(r.Bottom(), g.fra3.Top) << name;
    }
    EXPECT_EQ(g.sst.Top, g.utbContent.Top);
    EXPECT_EQ(g.fra3.Top, g.sst.Top - 60);
    EXPECT_EQ(g.utbContent.Bottom(), g.fra2.Height - 90);
    if (c.roomForBody)
        EXPECT_DOUBLE_EQ(g.utbContent.Height, UsableBody);
    else
        EXPECT_LT(g.utbContent.Height, UsableBody);
    // What tells the window to free height elsewhere (its toolbar's captions).
    EXPECT_EQ(MainLayout::BodyFits(g, {}), c.roomForBody);
    EXPECT_EQ(MainLayout::Arrange(g, 9600, c.height, Status, {}, ToolBarNeeds), g);
    EXPECT_EQ(MainLayout::Restore(MainLayout::Expand(g, false), false).sst.Top, g.sst.Top);

    // Tall again, as designed.
    EXPECT_EQ(MainLayout::Arrange(g, 9600, 9000, Status, {}, ToolBarNeeds),
              MainLayout::Arrange(MainGeometry::Designed(), 9600, 9000, Status, {}));
}

INSTANTIATE_TEST_SUITE_P(Heights, ShortFrames,
                         ::testing::Values(Short{6000, true}, Short{5000, false}),
                         [](const ::testing::TestParamInfo<Short>& info) {
                             return Twips(info.param.height) + (info.param.roomForBody
                                                                    ? "HighRoomForTheBody"
                                                                    : "HighTooShortForTheBody");
                         });

// The formatting bar on one line as designed; narrower, its controls wrap onto more lines, each
// whole inside the bar, in their order, none over another.
TEST(MainLayout, ANarrowFormattingBarWrapsItsControlsWholeAndApart) {
    const std::vector<TwipRect> designed = MainLayout::BarPlaces(8640);
    ASSERT_EQ(designed.size(), 2u + MainLayout::BarButtons);
    EXPECT_EQ(designed.back().Top, 90);
    EXPECT_EQ(designed.back().Right(), 8580);
    for (const double width : {6225.0, 3000.0}) {
        const std::vector<TwipRect> places = MainLayout::BarPlaces(width);
        EXPECT_GT(places.back().Top, designed.back().Top) << width;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_GE(places[i].Left, 60) << width << ' ' << i;
            EXPECT_LE(places[i].Right(), width - 60) << width << ' ' << i;
            for (size_t j = i + 1; j < places.size(); ++j) {
                EXPECT_FALSE(Overlap(places[i], places[j])) << width << ' ' << i << '/' << j;
                EXPECT_LE(places[i].Top, places[j].Top) << width << ' ' << i << '/' << j;
            }
        }
    }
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
