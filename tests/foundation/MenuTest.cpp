/*
 * Checks that menus are found by their position on the fixture main window and that the radio mark
 * in the Encoding submenu follows positions too. Both tests reach the Encoding menu the same way:
 * position 4 on the menu bar gives the Format menu, and position 7 in Format gives Encoding.
 * Positions skip hidden items but count separators.
 */
#include "FixtureMainWindow.h"

#include "foundation/APIFuns.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QList<QAction*> encodingItems(QMenu* encoding) {
    QList<QAction*> items = encoding->actions();
    // Separators are dropped so the tests can index items by array index even though their visible
    // positions differ.
    items.removeIf([](QAction* a) { return a->isSeparator(); });
    return items; // menoesa(0) to menoesa(3)
}

TEST(MenuTest, SubMenusByPositionLeaveHiddenItemsOutAndCountSeparators) {
    auto window = MakeFixtureMainWindow();
    const Fundal::APIFuns api;
    QMenuBar* bar = api.GetMenuHandle(window->winId());
    ASSERT_EQ(bar, window->menuBar());

    QMenu* format = api.GetSubMenuHandle(bar, 4);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->objectName(), "meno");
    EXPECT_EQ(api.GetSubMenuHandle(format, 7), window->findChild<QMenu*>("menoe"));
    EXPECT_EQ(api.GetSubMenuHandle(format, 4), window->findChild<QMenu*>("menob"));
    // Positions that hold no submenu, and a negative position, all give null rather than some
    // other menu.
    for (int noSubMenu : {0, 3, 6, 8, -1})
        EXPECT_EQ(api.GetSubMenuHandle(format, noSubMenu), nullptr) << noSubMenu;
    EXPECT_EQ(api.GetSubMenuHandle(nullptr, 0), nullptr);
    EXPECT_EQ(api.GetMenuHandle(0), nullptr);

    // A main window that has no menu bar gives null from GetMenuHandle.
    QMainWindow bare;
    EXPECT_EQ(api.GetMenuHandle(bare.winId()), nullptr);
}

TEST(MenuTest, RadioMarkGoesByPositionAndClearsTheOthers) {
    auto window = MakeFixtureMainWindow();
    const Fundal::APIFuns api;
    QMenu* encoding =
        api.GetSubMenuHandle(api.GetSubMenuHandle(api.GetMenuHandle(window->winId()), 4), 7);
    ASSERT_NE(encoding, nullptr);
    const QList<QAction*> items = encodingItems(encoding);

    // Item i stands at position i - 1 while item 0 is hidden; the separator takes position 2.
    api.SetRadioMenu(encoding, 1);
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    // Position 3 skips over the separator at position 2 and lands on items[3]. Marking it also
    // clears the mark that position 1 set on items[2].
    api.SetRadioMenu(encoding, 3);
    EXPECT_TRUE(items[3]->isChecked());
    EXPECT_FALSE(items[2]->isChecked());

    // A position with no item, or a separator, changes nothing.
    for (int pos : {2, 4, -1}) {
        // Position 2 is the separator, 4 is past the end and -1 is negative, so items[3] keeps its
        // mark through all three.
        api.SetRadioMenu(encoding, pos);
        EXPECT_TRUE(items[3]->isChecked()) << pos;
    }
}

} // namespace
