/*
 * Drives the macro manager and its editor over a macros file in the test folder, which SetUp seeds
 * with the store's default lines. Manager builds the manager with a clock read from the member now
 * and a drive callback; drive receives each editor the manager opens, so a test scripts the editor
 * inside that callback and checks the file after the manager call returns. Questions and messages
 * go to the base class's scripted prompter, whose Take hands back what was recorded since the last
 * Take as a type and key string. The tests cover built-in and user rows, sorting, deleting, the
 * editor's checks, saves and keys, line ends and failed writes.
 */
#include "app/macros/frmPubMacro.h"
#include "app/macros/frmPubMacroDetail.h"
#include "mailcore/services/MacroStore.h"
#include "mailcore/services/NamedDateFormats.h"
#include "platform/files/WriteFaults.h"
#include "tests/app/recipients/DialogTestBase.h"
#include "tests/support/PollWait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using Tavrel::frmPubMacro;
using Tavrel::frmPubMacroDetail;

namespace {

// File() is compared with this byte for byte after saves, so it must match what the store writes:
// a CR LF after every line, the last included.
const QByteArray Defaults = (Mailcore::MacroStore::DefaultLines().join("\r\n") + "\r\n").toUtf8();

class MacroDialogsTest : public Testing::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Each test starts from the defaults alone; a test that needs user rows overwrites the
        // file before calling Manager.
        WriteAll(Path("macros.dll"), Defaults);
    }

    // The manager over macros.dll, with the given clock; the editor is driven by drive.
    std::unique_ptr<frmPubMacro> Manager(std::function<void(frmPubMacroDetail&)> drive = {}) {
        // The clock lambda reads now on every call, so a test can move the time on after the
        // manager exists.
        return std::make_unique<frmPubMacro>(
            nullptr, Path("macros.dll"), [this] { return now; }, std::move(drive));
    }
    QByteArray File() const { return ReadAll(Path("macros.dll")); }
    // findItems searches column 0 by default; on duplicate names only the first row is returned,
    // and null means the name is not listed.
    static QTreeWidgetItem* Row(const frmPubMacro& manager, const QString& name) {
        const auto found = manager.lsv()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Moving this value on changes what the date and time samples show at the next timer tick.
    QDateTime now{QDate(2026, 12, 14), QTime(17, 44, 59)};
};

TEST_F(MacroDialogsTest, ManagerShowsBuiltInsGreyWithSamplesThatFollowTheClock) {
    auto manager = Manager();
    QTreeWidget* list = manager->lsv();
    // The defaults give 20 rows: the first 10 are built-ins, drawn in column 2 with the palette's
    // disabled text colour, and the other 10 are user rows.
    ASSERT_EQ(list->topLevelItemCount(), 20);
    const QColor grey = manager->palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frmPubMacro::IsBuiltIn(list->topLevelItem(i)), i < 10);
        EXPECT_EQ(list->topLevelItem(i)->foreground(2).color() == grey, i < 10);
    }
    // No row is current yet, so Edit and Delete start disabled.
    EXPECT_FALSE(manager->sbtEdit()->isEnabled());
    EXPECT_FALSE(manager->sbtDel()->isEnabled());
    EXPECT_EQ(Row(*manager, "{Full Name of The Recipient}")->text(1), "John Smith");
    // A user macro whose stored text is one blank shows that blank as its sample.
    EXPECT_EQ(Row(*manager, "{My First Name}")->text(1), " ");

    const Mailcore::NamedDateFormats formats;
    // The expected sample is built from the same named formats, so the check holds whatever the
    // local date and time format is.
    const auto shortDateTime = [&]() -> QString {
        return formats.ShortDate(now.date()) + ' ' + formats.ShortTime(now.time());
    };
    QTreeWidgetItem* sample = Row(*manager, "{Short Date and Time}");
    EXPECT_EQ(sample->text(1), shortDateTime());
    // The clock reads 17:44:59, so the minute shown is 44.
    EXPECT_TRUE(sample->text(1).endsWith(" 17" + formats.TimeSeparator() + "44"));
    EXPECT_EQ(manager->tim()->interval(), 1600);
    EXPECT_TRUE(manager->tim()->isActive());
    // Two seconds on, the clock reads 17:45:01, which falls in the next minute.
    now = now.addSecs(2);
    // Until a tick of the real timer has shown the new minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sample->text(1) == shortDateTime(); },
                                Testing::BusyMachineMs));
    EXPECT_TRUE(sample->text(1).endsWith(" 17" + formats.TimeSeparator() + "45"));

    // Calling the click handler on a user row is enough to enable both buttons.
    manager->lsv_ItemClick(Row(*manager, "{My First Name}"));
    EXPECT_TRUE(manager->sbtEdit()->isEnabled());
    EXPECT_TRUE(manager->sbtDel()->isEnabled());
}

TEST_F(MacroDialogsTest, ColumnClicksSortAndReverse) {
    auto manager = Manager();
    QHeaderView* header = manager->lsv()->header();
    // The header click is sent as the signal itself; column 2 is the category, and column 0,
    // clicked next, is the name.
    Q_EMIT header->sectionClicked(2);
    EXPECT_EQ(manager->lsv()->topLevelItem(0)->text(2), "My Information");
    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(manager->lsv()->topLevelItem(0)->text(0), "{Short Time}");
}

TEST_F(MacroDialogsTest, DeleteRemovesEveryLineOfSelectedUserRowsButNeverBuiltIns) {
    // Two user lines share the name {Mine}, so the list holds 22 rows and Row finds the first of
    // them.
    WriteAll(Path("macros.dll"), Defaults + "{Mine}\tone\tOther Information\tU\r\n"
                                            "{Mine}\ttwo\tOther Information\tU\r\n");
    auto manager = Manager();
    Row(*manager, "{Mine}")->setSelected(true);
    Row(*manager, "{Long Date}")->setSelected(true);
    // No Yes answer is scripted, so the box answers No and all 22 rows stay.
    manager->sbtDel_Click(); // No
    EXPECT_EQ(manager->lsv()->topLevelItemCount(), 22);
    prompter.boxAnswers = {Testing::ScriptedPrompter::Answer::Yes};
    manager->sbtDel_Click();
    // One question per click; the answer Yes removes every line named {Mine} from the file, while
    // the selected built-in row is neither removed nor asked about separately.
    EXPECT_EQ(prompter.Take(), QStringList({"YesNo: DEL_MACRO_PROMPT", "YesNo: DEL_MACRO_PROMPT"}));
    EXPECT_EQ(File(), Defaults);
    EXPECT_EQ(manager->lsv()->topLevelItemCount(), 21); // the second "{Mine}" row stays listed
    EXPECT_TRUE(Row(*manager, "{Long Date}"));
    // After the delete the first row, a built-in, becomes current, so Edit is disabled again.
    EXPECT_EQ(manager->lsv()->currentItem(), manager->lsv()->topLevelItem(0));
    EXPECT_FALSE(manager->sbtEdit()->isEnabled());
}

TEST_F(MacroDialogsTest, EditorChecksInOrderAndAppendsInAddMode) {
    QStringList captions;
    // The cases run in this order in one editor; each name and text pair is tried with one save
    // and must show the given message or, when shown is null, be saved.
    const struct {
        const char* name;
        const char* text;
        const char* shown; // nullptr: saved
    } cases[] = {
        {"{}", "", "NO_MACRO"},
        {"{}", "text", "NO_MACRO"},
        {"Mine", "text", "ERR_MACRO_DELIMITER"},
        {"{Long Date}", "text", "MACRO_EXISTS"},
        {"{long date}", "lower", nullptr},
        {"  {Mine}  ", " a\ttab ", nullptr},
        {"{Mine}", "again", "MACRO_EXISTS"},
    };
    // The single caption proves the editor opened once: a save through sbtSA_Click leaves the same
    // editor open in add mode for the next case.
    auto manager = Manager([&](frmPubMacroDetail& editor) {
        captions << editor.windowTitle();
        EXPECT_EQ(editor.txtMacro()->text(), "{}");
        // A fresh add form holds only the braces and the My Information category.
        EXPECT_EQ(editor.cbbCate()->currentText(), "My Information");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            editor.txtMacro()->setText(c.name);
            editor.txtString()->setText(c.text);
            // The file is read before each save so a refused save can be checked for leaving it
            // byte for byte unchanged.
            const QByteArray before = File();
            editor.sbtSA_Click();
            EXPECT_EQ(prompter.Take(), c.shown
                                           ? QStringList{QStringLiteral("Information: ") + c.shown}
                                           : QStringList());
            if (c.shown) {
                EXPECT_EQ(File(), before);
            }
        }
    });
    manager->sbtAdd_Click();
    EXPECT_EQ(captions, QStringList{"Add Macro"});
    // Only the two saved cases were appended, in order after the defaults; the second shows the
    // name and text trimmed and the inner tab turned into a space, so the line keeps its four
    // tab-separated fields, and the existence check is case-sensitive, since {long date} was saved
    // beside {Long Date}.
    EXPECT_EQ(File(), Defaults + "{long date}\tlower\tMy Information\tU\r\n"
                                 "{Mine}\ta tab\tMy Information\tU\r\n");
    ASSERT_TRUE(Row(*manager, "{Mine}"));
    EXPECT_EQ(Row(*manager, "{Mine}")->text(1), "a tab");
    // 20 defaults plus the two saved rows.
    EXPECT_EQ(manager->lsv()->topLevelItemCount(), 22);
}

TEST_F(MacroDialogsTest, EditorRewritesTheSelectedRowByWholeLine) {
    WriteAll(Path("macros.dll"), Defaults + "{Mine}\tone\tOther Information\tU\r\n");
    auto manager = Manager([&](frmPubMacroDetail& editor) {
        // Both openings come from Edit, so the editor never starts in add mode here.
        EXPECT_FALSE(editor.AddMode());
        if (editor.txtMacro()->text() == "{Mine}") {
            EXPECT_EQ(editor.windowTitle(), "Edit Macro - {Mine}");
            EXPECT_EQ(editor.cbbCate()->currentText(), "Other Information");
            editor.txtMacro()->setText("{My Last Name}"); // another row's name
            editor.sbtSC_Click();
            EXPECT_EQ(prompter.Take(), QStringList{"Information: MACRO_EXISTS"});
            editor.txtMacro()->setText("{Mine}"); // its own name counts for nothing
            // Saving under its own name with the text unchanged leaves the file exactly as it was.
            EXPECT_TRUE(editor.SaveMacro());
            return;
        }
        // A "My Information" macro whose text is one blank: its line is still found.
        editor.txtString()->setText("Ann");
        // Save-and-add first rewrites this row's line, then turns the same editor into an empty
        // add form with its title changed.
        editor.sbtSA_Click();
        EXPECT_TRUE(editor.AddMode());
        EXPECT_EQ(editor.windowTitle(), "Add Macro");
        EXPECT_EQ(editor.txtMacro()->text(), "{}");
        EXPECT_TRUE(editor.txtString()->text().isEmpty());
        editor.txtMacro()->setText("{New}");
        editor.txtString()->setText("new");
        editor.SetCategory("Other Information");
        editor.sbtSA_Click();
    });
    // Edit works on the row set as current.
    manager->lsv()->setCurrentItem(Row(*manager, "{Mine}"));
    manager->sbtEdit_Click();
    EXPECT_EQ(File(), Defaults + "{Mine}\tone\tOther Information\tU\r\n");
    manager->lsv()->setCurrentItem(Row(*manager, "{My First Name}"));
    manager->sbtEdit_Click();
    QByteArray expected = Defaults;
    // Only the edited line changes in place; the other lines keep their order and {New} is
    // appended last.
    expected.replace("{My First Name}\t \t", "{My First Name}\tAnn\t");
    EXPECT_EQ(File(), expected + "{Mine}\tone\tOther Information\tU\r\n"
                                 "{New}\tnew\tOther Information\tU\r\n");
    // The list row shows the new text without the manager being reopened.
    EXPECT_EQ(Row(*manager, "{My First Name}")->text(1), "Ann");
}

// The editor's keys run as they go down, with the focus in a box: the letter of Alt+A or Alt+C
// never reaches the box, and a press whose Alt is let go first counts the same. Esc stores
// nothing.
TEST_F(MacroDialogsTest, EditorKeysRunOnThePressWithTheFocusInABox) {
    const auto type = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        QCoreApplication::processEvents(); // the box selects its text as it gets the focus
        // Typing replaces the text the box selected, so each box ends up holding only what is
        // typed here.
        QTest::keyClicks(box, text);
    };
    // drive captures keys by reference, so it can be set after the manager is built and swapped
    // between the two Add runs.
    std::function<void(frmPubMacroDetail&)> keys;
    auto manager = Manager([&](frmPubMacroDetail& editor) {
        editor.show();
        editor.activateWindow();
        // The focus that type sets needs the editor's window to be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        keys(editor);
    });
    keys = [&](frmPubMacroDetail& editor) {
        type(editor.txtMacro(), "{One}");
        type(editor.txtString(), "first");
        QTest::keyPress(editor.txtString(), Qt::Key_A, Qt::AltModifier);
        QTest::keyRelease(editor.txtString(), Qt::Key_A, Qt::NoModifier);
        // After Alt+A the editor stays open with a fresh form, ready for the second macro.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.txtMacro()->text(), "{}");
        type(editor.txtMacro(), "{Two}");
        type(editor.txtString(), "second");
        // Alt+C saves the second macro and closes the editor as accepted.
        QTest::keyClick(editor.txtString(), Qt::Key_C, Qt::AltModifier);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    };
    manager->sbtAdd_Click();
    const QByteArray saved = Defaults + "{One}\tfirst\tMy Information\tU\r\n"
                                        "{Two}\tsecond\tMy Information\tU\r\n";
    // Both macros were saved with the category the form started with, and the A and C of the
    // shortcuts never reached the text boxes.
    EXPECT_EQ(File(), saved);

    keys = [&](frmPubMacroDetail& editor) {
        type(editor.txtMacro(), "{Three}");
        type(editor.txtString(), "third");
        // Esc rejects the editor with the typed macro unsaved and shows no message.
        QTest::keyClick(editor.txtString(), Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    };
    manager->sbtAdd_Click();
    EXPECT_EQ(File(), saved);
    EXPECT_TRUE(prompter.Take().isEmpty());
}

// The manager reads lines ended by LF or a lone CR as the program's own CR LF.
TEST_F(MacroDialogsTest, AnyLineEndGivesOneRowPerLine) {
    // Each pass takes its own copy of Defaults and turns every CR LF in it into the one line end
    // being tried.
    for (const QByteArray end : {"\n", "\r"}) {
        QByteArray text = Defaults;
        WriteAll(Path("macros.dll"), text.replace("\r\n", end));
        // Still 20 rows, so the changed ends neither merge lines nor add empty rows; the hex of
        // the end names the failing case.
        EXPECT_EQ(Manager()->lsv()->topLevelItemCount(), 20) << end.toHex().toStdString();
    }
}

// A save whose line another program changed meanwhile, or whose write fails, says so naming
// the file, and the list shows what is stored.
TEST_F(MacroDialogsTest, ASaveThatCannotBeStoredIsNamed) {
    WriteAll(Path("macros.dll"), Defaults + "{Mine}\tone\tOther Information\tU\r\n");
    const QString file = Path("macros.dll");
    auto manager = Manager([&](frmPubMacroDetail& editor) {
        if (!editor.AddMode()) {
            // The file changes under the open editor, so the {Mine} line no longer holds the text
            // the editor started from.
            WriteAll(file, Defaults + "{Mine}\tchanged\tOther Information\tU\r\n");
            editor.txtString()->setText("mine");
            editor.sbtSC_Click();
            return;
        }
        editor.txtMacro()->setText("{New}");
        editor.txtString()->setText("new");
        // With FailAfter(0) in force the add's save reports SAVE_FAILED; Clear runs right after so
        // no later write is affected.
        Platform::WriteFaults::FailAfter(0);
        editor.sbtSC_Click();
        Platform::WriteFaults::Clear();
    });
    manager->lsv()->setCurrentItem(Row(*manager, "{Mine}"));
    manager->sbtEdit_Click();
    EXPECT_EQ(prompter.Take(), QStringList{"Exclamation: '" + file + "' MACRO_CHANGED"});
    EXPECT_EQ(File(), Defaults + "{Mine}\tchanged\tOther Information\tU\r\n");
    // The row shows the text the file now holds, not the text typed in the editor.
    EXPECT_EQ(Row(*manager, "{Mine}")->text(1), "changed");

    manager->sbtAdd_Click();
    EXPECT_EQ(prompter.Take(), QStringList{"Exclamation: '" + file + "' SAVE_FAILED"});
    EXPECT_FALSE(Row(*manager, "{New}"));
    // 20 defaults plus {Mine}: the failed add lists nothing.
    EXPECT_EQ(manager->lsv()->topLevelItemCount(), 21);
}

TEST_F(MacroDialogsTest, KeysRunTheirButtonsOnlyWhileEnabled) {
    int editors = 0;
    auto manager = Manager([&](frmPubMacroDetail&) { ++editors; });
    manager->show();
    manager->lsv()->setFocus();
    QTest::keyClick(manager->lsv(), Qt::Key_E, Qt::AltModifier); // grey first row
    QTest::keyClick(manager->lsv(), Qt::Key_Delete);
    // Neither key opened an editor or asked a question, because both buttons are disabled while a
    // built-in row is current.
    EXPECT_EQ(editors, 0);
    EXPECT_TRUE(prompter.Take().isEmpty());
    QTest::keyPress(manager->lsv(), Qt::Key_A, Qt::AltModifier); // Alt let go first
    QTest::keyRelease(manager->lsv(), Qt::Key_A, Qt::NoModifier);
    QTest::keyClick(manager->lsv(), Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyRelease(manager->lsv(), Qt::Key_A, Qt::AltModifier); // its press went elsewhere
    // Only the plain Alt+A press opened an editor; Alt+Shift+A and the lone release opened none.
    EXPECT_EQ(editors, 1);
}

} // namespace

namespace {

// The buttons follow the current row whether the mouse or the keys move it.
TEST_F(MacroDialogsTest, EditAndDeleteFollowTheCurrentRowOfKeysAndMouse) {
    int editors = 0;
    auto manager = Manager([&](frmPubMacroDetail&) { ++editors; });
    manager->show();
    QTreeWidget* list = manager->lsv();
    list->setFocus();
    for (int i = 0; i < 10; ++i) // from the first built-in row down to "{My First Name}"
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentItem()->text(0), "{My First Name}");
    EXPECT_TRUE(manager->sbtEdit()->isEnabled());
    EXPECT_TRUE(manager->sbtDel()->isEnabled());
    // One row up from the first user row is the last built-in, which disables both buttons again.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_FALSE(manager->sbtEdit()->isEnabled());
    EXPECT_FALSE(manager->sbtDel()->isEnabled());

    QTreeWidgetItem* mine = Row(*manager, "{My Last Name}");
    // A mouse click on a row moves the current row just as the arrow keys do.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(mine).center());
    EXPECT_TRUE(manager->sbtEdit()->isEnabled());
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up); // a built-in row again
    QTest::keyClick(list, Qt::Key_E, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_Delete);
    // With a built-in current, Alt+E and Delete ran nothing.
    EXPECT_EQ(editors, 0);
    EXPECT_TRUE(prompter.Take().isEmpty());
    // One row down is the first user row again, so Alt+E now opens the editor.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(editors, 1);
}

} // namespace
