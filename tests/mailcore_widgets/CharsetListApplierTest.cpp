/*
 * Tests CharsetListApplier::Apply. It fills a visible combo box with captions, a hidden combo box
 * with the full "name | caption" entries and a menu with checkable actions from a CharsetList,
 * then marks the entry that matches the option. Window holds the widgets and the menu's
 * placeholder action that Apply works against.
 */
#include "mailcore/widgets/CharsetListApplier.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Mailcore;

namespace {

// Four entries split by "||", each "name | caption"; Apply turns them into three actions.
const QString ListText = QStringLiteral("_autodetect | Auto-Select || utf-8 | Unicode (UTF-8) || "
                                        "koi8-r | Cyrillic (KOI8-R) || big5 | Chinese (Big5)");

struct Window {
    QComboBox visible, hidden;
    QMenu menu;
    QAction* placeholder = menu.addAction("(encodings)");

    QList<QAction*> Load(const QString& option) {
        return CharsetListApplier::Apply(&visible, &hidden, &menu, placeholder,
                                         CharsetList(ListText), option);
    }
};

QList<QAction*> Checked(const QList<QAction*>& items) {
    QList<QAction*> checked;
    for (QAction* item : items) {
        if (item->isChecked())
            checked << item;
    }
    return checked;
}

TEST(CharsetListApplierTest, OptionsCaptionIsShownAndMarked) {
    Window w;
    // "koi8-r" matches the second of the three actions.
    const QList<QAction*> items = w.Load("koi8-r");
    ASSERT_EQ(items.size(), 3);
    // The placeholder is hidden while there are entries.
    EXPECT_FALSE(w.placeholder->isVisible());
    EXPECT_EQ(w.visible.count(), 3);
    EXPECT_EQ(w.visible.currentText(), "Cyrillic (KOI8-R)");
    EXPECT_EQ(w.hidden.currentText(), "koi8-r | Cyrillic (KOI8-R)");
    EXPECT_EQ(Checked(items), QList<QAction*>{items[1]});
    // Triggering another action moves the check, so at most one is checked.
    items[2]->trigger();
    EXPECT_EQ(Checked(items), QList<QAction*>{items[2]});
}

TEST(CharsetListApplierTest, UnknownOptionMarksNothing) {
    Window w;
    // Matching is case-sensitive: "UTF-8" does not match "utf-8", so nothing is checked and the
    // visible box has no selection.
    const QList<QAction*> items = w.Load("UTF-8");
    EXPECT_TRUE(Checked(items).isEmpty());
    EXPECT_EQ(w.visible.currentIndex(), -1);
    EXPECT_EQ(w.hidden.currentIndex(), 2);

    // Reloading replaces the old actions rather than adding to them: the placeholder plus 3
    // entries leaves 4 actions.
    EXPECT_EQ(w.Load("").size(), 3);
    EXPECT_EQ(w.visible.currentText(), "Unicode (UTF-8)");
    EXPECT_EQ(w.menu.actions().size(), 4);
}

} // namespace
