/*
 * Exercises the signature tab of frmPubOptions: adding, showing, typing, macros, linking,
 * renaming, deleting and clearing, through direct handler calls and through real mouse and key
 * events. Each signature is a line in the signatures file with its name, a tab and an optional
 * linked path. Its text lives in a sign_<name>.dll file in the signatures folder, and the options
 * file's Signature/Default key names the default. The fixture seeds these files and opens the
 * dialog on tab 3, and its helpers select, show or rename rows. Snapshot and Read check byte for
 * byte what reached the disk.
 */
#include "SettingsHome.h"

#include "../../foundation/FileSizeLimit.h"

#include "../support/FakeMainWindow.h"
#include "app/settings/ListRows.h"
#include "app/settings/frmPubOptions.h"
#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/widgets/MacroMenu.h"
#include "platform/ui/CommonDialogSeam.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Tavrel;

namespace {

const auto& Paths() {
    return Mailcore::DataFolders::Paths();
}

QString ContentFile(const QString& name) {
    return Paths().psSignsPath + QStringLiteral("/sign_") + name + QStringLiteral(".dll");
}

// Every file of the signatures folder and the options file, byte for byte.
QMap<QString, QByteArray> Snapshot() {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& file : QDir(Paths().psSignsPath).entryInfoList(QDir::Files))
        files[file.fileName()] = SettingsHome::Read(file.filePath());
    files[QStringLiteral("options")] = SettingsHome::Read(Paths().psOptionsFile);
    return files;
}

} // namespace

class OptionsSignatures : public SettingsHome {
protected:
    // Writes the signatures file and the default's name, then reloads the shared Options so that
    // the dialog opened next sees them.
    void Seed(const QByteArray& signs, const char* byDefault) {
        Write(Paths().psSignsFile, signs);
        Fundal::APIFuns().WriteIni(Paths().psOptionsFile, QStringLiteral("Signature"),
                                   QStringLiteral("Default"), QString::fromLatin1(byDefault));
        Mailcore::Options::Shared().LoadOptions();
    }
    // Shows the dialog, which the on-screen tests need, and turns to tab 3, where the signatures
    // are.
    frmPubOptions& Open() {
        dialog = std::make_unique<frmPubOptions>(main);
        dialog->show();
        dialog->sst()->setCurrentIndex(3);
        return *dialog;
    }
    // Selects only that row and clicks it, the way the editor comes to show a signature.
    void Show(int row) {
        QTreeWidget* list = dialog->lsv(1);
        ListRows::SelectOnly(list, list->topLevelItem(row));
        dialog->lsv_ItemClick(1, list->topLevelItem(row));
    }
    // Renames as a label edit does: button 1 on the only selected row, then the new text written
    // into that row.
    void Rename(int row, const QString& name) {
        QTreeWidget* list = dialog->lsv(1);
        ListRows::SelectOnly(list, list->topLevelItem(row));
        dialog->sbtSign_Click(1);
        list->topLevelItem(row)->setText(0, name);
    }
    // Row names in list order, unsorted.
    QStringList Names() const {
        QStringList names;
        for (const QTreeWidgetItem* row : ListRows::All(dialog->lsv(1)))
            names << row->text(0);
        return names;
    }

    Testing::FakeMainWindow main;
    std::unique_ptr<frmPubOptions> dialog;
};

// The first add on an empty list creates Signature #0 as the bold default, with its list line and
// content file, and shows no box. The next add is refused with NEED_TEXT while the shown signature
// has no text. Once text is typed, the add takes the next number, 1, leaves the default with the
// first signature and empties the editor.
TEST_F(OptionsSignatures, AddOnAnEmptyListThenTheFreeNumber) {
    frmPubOptions& d = Open();
    d.sbtSign_Click(0);
    EXPECT_EQ(Names(), QStringList{QStringLiteral("Signature #0")});
    EXPECT_TRUE(ListRows::IsBold(d.lsv(1)->topLevelItem(0)));
    EXPECT_EQ(OptionKey("Signature", "Default"), QStringLiteral("Signature #0"));
    EXPECT_EQ(Lines(Paths().psSignsFile), QStringList{QStringLiteral("Signature #0\t")});
    EXPECT_TRUE(QFileInfo::exists(ContentFile(QStringLiteral("Signature #0"))));
    EXPECT_TRUE(TakeBoxes().isEmpty());

    d.sbtSign_Click(0); // the new signature has no text yet
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("NEED_TEXT")});
    d.utbSign()->SelText(QStringLiteral("Regards"));
    d.sbtSign_Click(0);
    EXPECT_EQ(Names(), (QStringList{"Signature #0", "Signature #1"}));
    EXPECT_EQ(OptionKey("Signature", "Default"), QStringLiteral("Signature #0"));
    EXPECT_TRUE(d.utbSign()->Text().isEmpty());
}

TEST_F(OptionsSignatures, TypingSavesShowingChangesNothing) {
    Seed("one\t\r\ntwo\t\r\nthree\t\r\n", "two");
    Write(ContentFile(QStringLiteral("one")), "First");
    Write(ContentFile(QStringLiteral("two")), "Second");
    frmPubOptions& d = Open();
    // Opening shows the first row, not the default two.
    EXPECT_EQ(d.utbSign()->Text(), QStringLiteral("First"));
    const auto before = Snapshot();
    // Moving between rows, including three, which has no content file, writes nothing.
    for (int row : {1, 2, 0, 1})
        Show(row);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(d.utbSign()->Text(), QStringLiteral("Second"));

    // Puts the caret after the six letters of Second. The stored text gains a UTF-8 byte order
    // mark that the seeded file lacked.
    d.utbSign()->SetSel(6, 6);
    d.utbSign()->SelText(QStringLiteral("!"));
    EXPECT_EQ(Read(ContentFile(QStringLiteral("two"))), QByteArray("\xEF\xBB\xBFSecond!"));
    // Typing leaves the record line unchanged, still with no link.
    EXPECT_EQ(Lines(Paths().psSignsFile).last(), QStringLiteral("two\t"));

    // A macro chosen from the main window's menu goes in at the caret and is stored: the main
    // window's menu handler puts it into the shown signature box.
    QObject::connect(&main.macroMenu, &QMenu::triggered, [](QAction* action) {
        if (Lumitext::UniText* box = frmPubOptions::ShownSignatureBox())
            box->SelText(action->text());
    });
    // Fills the main window's macro menu, whose {Long Date} entry is then found by its text.
    Mailcore::MacroMenu::LoadMacroMenu(&main.macroMenu, nullptr);
    QAction* longDate = nullptr;
    for (QAction* action : main.macroMenu.actions())
        if (action->text() == u"{Long Date}")
            longDate = action;
    ASSERT_NE(longDate, nullptr);
    // The macro's text goes in literally at the start, where the caret is.
    d.utbSign()->SetSel(0, 0);
    longDate->trigger();
    EXPECT_EQ(Read(ContentFile(QStringLiteral("two"))),
              QByteArray("\xEF\xBB\xBF{Long Date}Second!"));

    // With no row selected an edit goes nowhere.
    d.lsv(1)->clearSelection();
    d.utbSign()->SelText(QStringLiteral("x"));
    EXPECT_EQ(Read(ContentFile(QStringLiteral("two"))),
              QByteArray("\xEF\xBB\xBF{Long Date}Second!"));

    // Once the dialog is gone the menu's macros go to the message again.
    d.close();
    // Closing unregisters the shown box, so the connected handler then inserts nowhere.
    EXPECT_EQ(frmPubOptions::ShownSignatureBox(), nullptr);
}

// As a user does it: a click on a signature shows it in the editor, a click into the editor
// and typing store it.
TEST_F(OptionsSignatures, ShownAndTypedOnScreen) {
    Seed("one\t\r\ntwo\t\r\n", "one");
    Write(ContentFile(QStringLiteral("one")), "First");
    Write(ContentFile(QStringLiteral("two")), "Second");
    frmPubOptions& d = Open();
    // The window must be exposed before row rectangles and mouse clicks land where intended.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Opening already makes this editor the shown signature box.
    EXPECT_EQ(frmPubOptions::ShownSignatureBox(), d.utbSign());
    QTreeWidget* list = d.lsv(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    auto* editor = d.utbSign()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Second"));

    // A click near the editor's corner gives it focus, and End then puts the caret after the text.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" and more"));
    EXPECT_EQ(d.utbSign()->Text(), QStringLiteral("Second and more"));
    EXPECT_EQ(Read(ContentFile(QStringLiteral("two"))), QByteArray("\xEF\xBB\xBFSecond and more"));
    // Only the edited signature is written; one keeps its bytes, without a mark.
    EXPECT_EQ(Read(ContentFile(QStringLiteral("one"))), QByteArray("First"));
}

// The keys move through the list as the mouse does: the editor shows the row the keys reach
// and the focus stays in the list until the user leaves it.
TEST_F(OptionsSignatures, TheKeysShowTheRowTheyReach) {
    Seed("one\t\r\ntwo\t\r\nthree\t\r\n", "one");
    Write(ContentFile(QStringLiteral("one")), "First");
    Write(ContentFile(QStringLiteral("two")), "Second");
    Write(ContentFile(QStringLiteral("three")), "Third");
    frmPubOptions& d = Open();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTreeWidget* list = d.lsv(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
    // Down from row 0 reaches row 1 and shows its text, while focus stays in the list.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(d.utbSign()->Text(), QStringLiteral("Second"));
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    // Down to three and Up back to two leave two shown.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(d.utbSign()->Text(), QStringLiteral("Second"));

    auto* editor = d.utbSign()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("!"));
    EXPECT_EQ(Read(ContentFile(QStringLiteral("two"))), QByteArray("\xEF\xBB\xBFSecond!"));
    EXPECT_EQ(Read(ContentFile(QStringLiteral("one"))), QByteArray("First"));
    EXPECT_EQ(Read(ContentFile(QStringLiteral("three"))), QByteArray("Third"));
}

TEST_F(OptionsSignatures, LinkRenameDeleteAndClear) {
    Seed("one\t\r\ntwo\t\r\n", "one");
    Write(ContentFile(QStringLiteral("one")), "First");
    const QString linked = Folder() + QStringLiteral("/sig.txt");
    Write(linked, "Linked");
    frmPubOptions& d = Open();
    // The file dialog answers accepted with the linked file, so button 5, with the second option
    // checked, links row 0 to it.
    Platform::CommonDialogSeam::SetHandler([&](const Platform::CommonDialogSeam::Request&) {
        return Platform::CommonDialogSeam::Answer{true, {linked}, {}};
    });
    Show(0);
    d.opt(1)->setChecked(true);
    d.sbtSign_Click(5);
    // Clears the handler so that no later file dialog is answered.
    Platform::CommonDialogSeam::SetHandler({});
    // The linked record is rewritten last, with the path as its second field, and its own content
    // file is removed.
    EXPECT_EQ(Lines(Paths().psSignsFile), (QStringList{"two\t", "one\t" + linked}));
    EXPECT_FALSE(QFileInfo::exists(ContentFile(QStringLiteral("one"))));

    // Rename keeps the link and takes the default along; names that cannot be a file name are
    // refused, an existing name too.
    const int one = Names().indexOf(QStringLiteral("one"));
    Rename(one, QStringLiteral("../x"));
    Rename(one, QStringLiteral("two"));
    Rename(one, QString(250, u'n'));
    EXPECT_EQ(TakeBoxes(), (QStringList{"NEED_SIGN", "'two' SENDER_EXISTS", "NAME_TOO_LONG"}));
    Rename(one, QStringLiteral("Mine"));
    EXPECT_EQ(Lines(Paths().psSignsFile), (QStringList{"two\t", "Mine\t" + linked}));
    EXPECT_EQ(OptionKey("Signature", "Default"), QStringLiteral("Mine"));
    EXPECT_EQ(Mailcore::Options::Shared().psSignOpt[0], QStringLiteral("Mine"));
    // The refused ../x left no file outside the signatures folder.
    EXPECT_FALSE(QFileInfo::exists(Paths().psSignsPath + QStringLiteral("/../sign_x.dll")));

    // Deleting the default makes the first row left the default.
    Show(Names().indexOf(QStringLiteral("Mine")));
    // Button 2 deletes the shown default after the DEL_SIGN_PROMPT box.
    d.sbtSign_Click(2);
    EXPECT_EQ(Names(), QStringList{QStringLiteral("two")});
    EXPECT_EQ(OptionKey("Signature", "Default"), QStringLiteral("two"));
    EXPECT_TRUE(ListRows::IsBold(d.lsv(1)->topLevelItem(0)));

    // Button 3 clears the list, leaving the signatures file present but empty and the default key
    // empty.
    d.sbtSign_Click(3);
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_TRUE(Lines(Paths().psSignsFile).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Paths().psSignsFile));
    EXPECT_EQ(OptionKey("Signature", "Default"), QString());
    EXPECT_EQ(TakeBoxes(), (QStringList{"DEL_SIGN_PROMPT", "CLEAR_SIGN"}));
}

// Keys in the signature's editor edit its text alone: Alt+D adds a signature without a "d" in
// the text, Alt with a letter no button marks (Alt+S) types nothing into the stored text, Ctrl+A
// and Delete empty it and the empty text is stored. A write that fails while
// the user types is reported once, with the file's name.
TEST_F(OptionsSignatures, KeysInTheEditorEditItsTextAlone) {
    Seed("one\t\r\ntwo\t\r\n", "one");
    Write(ContentFile(QStringLiteral("one")), "First");
    Write(ContentFile(QStringLiteral("two")), "Second");
    frmPubOptions& d = Open();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto* editor = d.utbSign()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    // Clicks the row, then the editor near its corner, and moves the caret to the end, so typed
    // keys follow the shown text.
    const auto typeInto = [&](int row) {
        QTreeWidget* list = d.lsv(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::keyClick(editor, Qt::Key_End);
    };

    typeInto(1);
    // Alt+D reaches the add button. A new Signature #0 is listed, two's file is not rewritten (it
    // has no mark), and focus stays in the editor.
    QTest::keyClick(editor, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Names(), (QStringList{"one", "two", "Signature #0"}));
    EXPECT_EQ(Read(ContentFile(QStringLiteral("two"))), QByteArray("Second"));
    EXPECT_TRUE(editor->hasFocus());

    typeInto(1);
    QTest::keyClicks(editor, QStringLiteral(" Gruss"));
    // Alt+S adds nothing to the text or the file; the byte order mark is removed before the stored
    // text is compared.
    QTest::keyClick(editor, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(d.utbSign()->Text(), QStringLiteral("Second Gruss"));
    EXPECT_EQ(QString::fromUtf8(Read(ContentFile(QStringLiteral("two")))).remove(QChar(0xFEFF)),
              QStringLiteral("Second Gruss"));

    typeInto(1);
    // Select all and Delete leave an empty text, which is stored and shown empty again after
    // moving away and back.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(d.utbSign()->Text(), QString());
    EXPECT_EQ(QString::fromUtf8(Read(ContentFile(QStringLiteral("two")))).remove(QChar(0xFEFF)),
              QString());
    Show(0);
    Show(1);
    EXPECT_EQ(d.utbSign()->Text(), QString());

    typeInto(0);
    // Drops earlier boxes so that only the failure's box is counted.
    TakeBoxes();
    {
        // Every save fails while this limit exists, yet the two typed characters raise a single
        // box naming the file.
        FileSizeLimit full(0);
        QTest::keyClicks(editor, QStringLiteral("!?"));
    }
    EXPECT_EQ(TakeBoxes(), QStringList{"'" + ContentFile(QStringLiteral("one")) + "' SAVE_FAILED"});
    // The first save after the limit is gone writes the whole text, including the characters typed
    // while saves failed, and shows no box.
    QTest::keyClicks(editor, QStringLiteral("."));
    EXPECT_EQ(Read(ContentFile(QStringLiteral("one"))), QByteArray("\xEF\xBB\xBF"
                                                                   "First!?."));
    EXPECT_EQ(TakeBoxes(), QStringList());
}
