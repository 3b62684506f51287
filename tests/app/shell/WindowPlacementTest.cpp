/*
 * Checks WindowPlacement's pure functions on four text slots (Left, Top, Width, Height) and
 * TwipRect frames, with no window or settings file involved. Save writes the slots for a window
 * state, PlanRestore and Apply read them back onto a current frame, Track keeps only the position
 * up to date, and OntoScreen and WithinScreen bring a frame onto a screen and into its room.
 */
#include "app/shell/WindowPlacement.h"

#include <gtest/gtest.h>

namespace Tavrel {
namespace {

using State = WindowPlacement::State;
using Slots = WindowPlacement::Slots;

TEST(WindowPlacement, SaveFollowsTheWindowState) {
    const TwipRect frame{1500, 1200, 12000, 9000};
    const Slots before{"1", "2", "3", "4"};
    // Normal writes the frame as numbers, Maximized blanks all four slots, and Minimized leaves
    // the earlier slots untouched.
    const struct {
        State state;
        Slots expected;
    } cases[] = {{State::Normal, {"1500", "1200", "12000", "9000"}},
                 {State::Maximized, {"", "", "", ""}},
                 {State::Minimized, before}};
    for (const auto& c : cases) {
        Slots slots = before;
        WindowPlacement::Save(slots, c.state, frame);
        EXPECT_EQ(slots, c.expected);
    }
}

TEST(WindowPlacement, RestoreTakesEachNumberAndKeepsWhatDoesNotRead) {
    const TwipRect current{10, 20, 30, 40};
    // A slot that does not read as a number keeps the current value ("abc" width gives 30, "x"
    // left gives 10). "1200.6" rounds to 1201 and " 9000 " reads despite its spaces. Any empty
    // slot means maximize, and then Apply is not checked.
    const struct {
        Slots slots;
        bool maximize;
        TwipRect frame;
    } cases[] = {
        {{"1500", "1200", "12000", "9000"}, false, {1500, 1200, 12000, 9000}},
        {{"1500", "1200", "abc", "9000"}, false, {1500, 1200, 30, 9000}},
        {{"", "", "", ""}, true, current},
        {{"1500", "1200", "", "9000"}, true, current},
        {{"x", "1200.6", "12000", " 9000 "}, false, {10, 1201, 12000, 9000}},
    };
    for (const auto& c : cases) {
        const auto plan = WindowPlacement::PlanRestore(c.slots);
        EXPECT_EQ(plan.Maximize, c.maximize) << c.slots[2].toStdString();
        if (!plan.Maximize) {
            EXPECT_EQ(WindowPlacement::Apply(plan, current), c.frame);
        }
    }
}

TEST(WindowPlacement, TimerKeepsLeftAndTopOnly) {
    Slots slots{"1500", "1200", "12000", "9000"};
    // Track returns the indexes of the slots it changed. An unchanged position gives none, a Left
    // moved to 3000 gives {0}, and a minimized window changes nothing.
    EXPECT_TRUE(WindowPlacement::Track(slots, State::Normal, 1500, 1200).isEmpty());
    EXPECT_EQ(WindowPlacement::Track(slots, State::Normal, 3000, 1200), QList<int>{0});
    EXPECT_EQ(slots, (Slots{"3000", "1200", "12000", "9000"}));
    EXPECT_TRUE(WindowPlacement::Track(slots, State::Minimized, 0, 0).isEmpty());

    Slots maximised{"", "abc", "", ""};
    // Even when maximized, an unreadable Top becomes "45", while Left stays empty although 0 was
    // passed.
    EXPECT_EQ(WindowPlacement::Track(maximised, State::Maximized, 0, 45), (QList<int>{1}));
    EXPECT_EQ(maximised, (Slots{"", "45", "", ""}));
}

TEST(WindowPlacement, AFrameOffEveryScreenMovesOntoThePrimaryKeepingItsSize) {
    const TwipRect primary{0, 0, 19200, 15360};
    const TwipRect second{19200, 0, 19200, 15360};
    const QList<TwipRect> screens{primary, second};
    const TwipRect onSecond{20000, 100, 12000, 9000};
    const TwipRect partly{-6000, -300, 12000, 9000};
    // A frame on the second screen, or one partly on the primary, stays where it is. One far off
    // every screen goes to the primary's origin at its own 12000×9000 size.
    EXPECT_EQ(WindowPlacement::OntoScreen(onSecond, screens, primary), onSecond);
    EXPECT_EQ(WindowPlacement::OntoScreen(partly, screens, primary), partly);
    EXPECT_EQ(WindowPlacement::OntoScreen({-40000, 90000, 12000, 9000}, screens, primary),
              (TwipRect{0, 0, 12000, 9000}));
}

// A size saved on a larger screen, or at another scale factor, is cut to the screen's room and
// the window comes wholly inside it; one that fits keeps its place, also partly off the screen.
TEST(WindowPlacement, AWindowLargerThanTheScreenIsCutToItsRoom) {
    // The room starts at top 300. Take {5000,6000,6000,9000}: its height of 9000 is cut to 7200 at
    // top 300, and its left of 5000 is pulled to 3600 so the right edge meets the room's 9600. A
    // window that needs no cut keeps its place even past the room's edge, as {6000,5000} does,
    // reaching 12000.
    const TwipRect room{0, 300, 9600, 7200};
    const struct {
        TwipRect window, fitted;
    } cases[] = {
        {{1500, 1200, 6000, 4500}, {1500, 1200, 6000, 4500}},
        {{1500, 1200, 18000, 13500}, {0, 300, 9600, 7200}},
        {{6000, 5000, 6000, 4500}, {6000, 5000, 6000, 4500}},
        {{-600, 0, 12000, 4500}, {0, 300, 9600, 4500}},
        {{5000, 6000, 6000, 9000}, {3600, 300, 6000, 7200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlacement::WithinScreen(c.window, room), c.fitted);
}

} // namespace
} // namespace Tavrel
