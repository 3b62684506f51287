/*
 * Tests the widget appliers on plain data, with no data folder. ListApplier fills tree rows with
 * column texts, a tag and a bold default. BoxApplier fills the account box and the sender boxes.
 * MenuApplier adds menu entries after a placeholder and fixed actions. SignatureListApplier fills
 * a list and a menu and reports the row to show.
 */
#include "mailcore/widgets/BoxApplier.h"
#include "mailcore/widgets/ListApplier.h"
#include "mailcore/widgets/MenuApplier.h"
#include "mailcore/widgets/SignatureListApplier.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Mailcore;

namespace {

// Boldness of columns 0 to 2 of one row.
QList<bool> BoldColumns(const QTreeWidgetItem* item) {
    return {item->font(0).bold(), item->font(1).bold(), item->font(2).bold()};
}

TEST(ListApplierTest, RowsGetColumnsTagAndTheDefaultInBold) {
    QTreeWidget list;
    list.setColumnCount(3);
    // The row from this first Apply must be gone after the second, which shows Apply replaces
    // rows.
    ListApplier::Apply(&list, {{{"old", "1", "x"}, "old line", true}});
    // Each row is its column texts, a tag string and a default flag.
    ListApplier::Apply(&list, {{{"smtp.a.org", "25", "a@a.org"}, "line a", false},
                               {{"smtp.b.org", "465", "b@b.org"}, "line b", true}});
    ASSERT_EQ(list.topLevelItemCount(), 2);
    const QTreeWidgetItem* second = list.topLevelItem(1);
    EXPECT_EQ(second->text(0), "smtp.b.org");
    EXPECT_EQ(second->text(2), "b@b.org");
    EXPECT_EQ(ListApplier::Tag(second), "line b");
    // The default row is bold in every column; the others in none.
    EXPECT_EQ(BoldColumns(second), (QList<bool>{true, true, true}));
    EXPECT_EQ(BoldColumns(list.topLevelItem(0)), (QList<bool>{false, false, false}));
}

// An 11-field account record whose eighth field is the address; ApplyAccountBox takes the default
// from that field.
QString Account(const QString& address) {
    return QStringList{"s", "25", "N", "N", "", "", "", address, "", "", "/SAEND"}.join(u'\t');
}

TEST(BoxApplierTest, AccountBoxKeepsItsChoiceOrTakesTheDefault) {
    QComboBox box;
    const QStringList entries{"a@a.org", "b@b.org"};
    BoxApplier::ApplyAccountBox(&box, entries, Account("b@b.org"));
    EXPECT_EQ(box.currentText(), "b@b.org");

    box.setCurrentIndex(0);
    // A choice made after the first apply survives a reapply, even with an added entry.
    BoxApplier::ApplyAccountBox(&box, entries + QStringList{"c@c.org"}, Account("b@b.org"));
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), "a@a.org");

    // An empty default leaves no selection.
    BoxApplier::ApplyAccountBox(&box, entries, {});
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), "");
}

TEST(BoxApplierTest, SenderBoxesKeepTypedTextThatIsNoEntry) {
    QComboBox sender, reply;
    sender.setEditable(true);
    reply.setEditable(true);
    // Typed text that is no entry survives the apply. The reply box gets the same entries and no
    // text.
    sender.setEditText("Typed <typed@example.org>");
    BoxApplier::ApplySenderBoxes(&sender, &reply, {"Ann <ann@example.org>", "bob@example.org"});
    EXPECT_EQ(sender.currentText(), "Typed <typed@example.org>");
    EXPECT_EQ(reply.currentText(), "");
    EXPECT_EQ(reply.count(), 2);
    EXPECT_EQ(reply.itemText(0), "Ann <ann@example.org>");
}

TEST(MenuApplierTest, PlaceholderShowsOnlyWithoutEntries) {
    QMenu menu;
    QAction* placeholder = menu.addAction("(none)");
    QAction* fixed = menu.addAction("fixed");
    // Applying again replaces the two entries: the placeholder, the fixed action and 3 entries
    // make 5. The new entries follow the fixed action.
    EXPECT_EQ(MenuApplier::Apply(&menu, placeholder, {"{A}", "{B}"}).size(), 2);
    EXPECT_EQ(MenuApplier::Apply(&menu, placeholder, {"{A}", "{B}", "{C}"}).size(), 3);
    EXPECT_EQ(menu.actions().size(), 5);
    EXPECT_EQ(menu.actions().last()->text(), "{C}");
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(menu.isEnabled());

    // An empty list removes the entries, shows the placeholder again and disables the menu's own
    // action.
    MenuApplier::Apply(&menu, placeholder, {});
    EXPECT_EQ(menu.actions(), (QList<QAction*>{placeholder, fixed}));
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(menu.menuAction()->isEnabled());
}

TEST(SignatureListApplierTest, DefaultRowIsBoldAndTheFirstSignatureIsShown) {
    QTreeWidget list;
    QMenu menu;
    QAction* placeholder = menu.addAction("-");
    QTreeWidgetItem* shown = nullptr;
    // Names, the index of the default (1) and the menu captions.
    const SignatureListData data{{"Home", "Work"}, 1, {"Home", "Work (default)"}};
    const QList<QAction*> entries = SignatureListApplier::Apply(
        &list, &menu, placeholder, data, [&](QTreeWidgetItem* row) { shown = row; });
    ASSERT_EQ(list.topLevelItemCount(), 2);
    // The first row is shown even though the default is the second.
    EXPECT_EQ(shown, list.topLevelItem(0));
    EXPECT_TRUE(list.topLevelItem(1)->font(0).bold());
    EXPECT_FALSE(list.topLevelItem(0)->font(0).bold());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1]->text(), "Work (default)");
    // NameOf maps an action back to the signature name, not to its caption.
    EXPECT_EQ(SignatureListApplier::NameOf(entries[1]), "Work");

    shown = nullptr;
    // With empty data the callback is never called, the list is cleared and the menu is disabled.
    SignatureListApplier::Apply(&list, &menu, placeholder, {}, [&](auto* row) { shown = row; });
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_FALSE(menu.isEnabled());
}

} // namespace
