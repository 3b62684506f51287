/*
 * Exercises the options dialog's frame: tab layout and access keys, unclipped captions, hover
 * hints in the status label, keyboard shortcuts, column sorting and double-click editing, number
 * box checks, and Save and Restore against the options file. WatchingMainWindow records whether
 * option-list reloads happen while frmPubOptions::pblnClose is set, so closing can be told apart
 * from an edit. Open builds a fresh dialog over that main window, and Release sends one press and
 * release to whatever holds the focus. Results are read back as message box keys from TakeBoxes,
 * scripted answers through answers, and stored keys through OptionKey, Read and Lines.
 */
#include "SettingsHome.h"

#include "../support/ClippedCaptions.h"
#include "../support/FakeMainWindow.h"
#include "app/DialogRegistry.h"
#include "app/settings/DetailDialog.h"
#include "app/settings/ListRows.h"
#include "app/settings/frmPubOptions.h"
#include "app/settings/frmPubSMTP.h"
#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/services/CharsetList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Tavrel;

namespace {

const auto& Paths() {
    return Mailcore::DataFolders::Paths();
}

// The main window's change handlers: a reload counts as an edit only outside the close.
class WatchingMainWindow : public Testing::FakeMainWindow {
public:
    bool closingSeen = false;
    // Marks a change only when the reload happens while pblnClose is false.
    void ReloadOptionLists() override {
        FakeMainWindow::ReloadOptionLists();
        closingSeen = frmPubOptions::pblnClose;
        if (!frmPubOptions::pblnClose)
            changed = true;
    }
};

// The box takes the focus and hands it to the Help button, a control of the same dialog.
void LoseFocus(frmPubOptions& dialog, QWidget* box) {
    // Both focus moves use MouseFocusReason, as clicks would.
    box->setFocus(Qt::MouseFocusReason);
    dialog.sbt(3)->setFocus(Qt::MouseFocusReason);
}

} // namespace

class OptionsFrame : public SettingsHome {
protected:
    void SetUp() override {
        SettingsHome::SetUp();
        // The save test picks its encoding from the first of these entries.
        main.charsets = Mailcore::CharsetList::FromPlatform().HiddenEntries();
    }
    frmPubOptions& Open() {
        dialog = std::make_unique<frmPubOptions>(main);
        return *dialog;
    }
    // A press and its release, as a user makes them.
    void Release(int key, Qt::KeyboardModifiers modifiers) {
        // Falls back to the dialog itself when nothing inside it has the focus.
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    WatchingMainWindow main;
    std::unique_ptr<frmPubOptions> dialog;
};

TEST_F(OptionsFrame, RegisteredAsTheOptionsOpener) {
    DialogRegistry registry(main);
    RegisterDialogs(registry);
    EXPECT_TRUE(registry.Available(Dialog::Options));
}

TEST_F(OptionsFrame, TabsArrangeTheSharedRowAndAccessKeys) {
    frmPubOptions& d = Open();
    EXPECT_EQ(d.sst()->currentIndex(), 0);
    d.show();
    // The size and the Test button's place on tab 0 are the reference for every other tab.
    const QSize records = d.size();
    const QPoint testPlace = d.sbt(15)->pos();
    for (int tab = 0; tab < 5; ++tab) {
        d.sst()->setCurrentIndex(tab);
        SCOPED_TRACE(tab);
        // The Test button is shown only on tabs 0 and 1.
        EXPECT_EQ(d.sbt(15)->isVisible(), tab < 2);
        if (tab < 4) {
            EXPECT_EQ(d.sbt(15)->pos(), testPlace);
        }
        // geometry().right() is x + width − 1, hence the +1 before the 6-pixel gap; sbt(3) sits 6
        // pixels from the left edge.
        EXPECT_EQ(d.sbt(15)->geometry().right() + 1 + 6, d.sbt(0)->x());
        EXPECT_EQ(d.sbt(2)->geometry().right() + 1 + 6, d.width());
        EXPECT_EQ(d.sbt(3)->x(), 6);
        // Tab 4 makes the dialog 2 pixels wider and 2 shorter, e.g. 500×400 becomes 502×398.
        EXPECT_EQ(d.size(), tab < 4 ? records : records + QSize(2, -2));
        // A leading ampersand marks an access key; each of these captions carries it only on its
        // own tab.
        EXPECT_EQ(d.lbl(16)->text().startsWith(u'&'), tab == 4);
        EXPECT_EQ(d.cbx(0)->text().startsWith(u'&'), tab == 0);
        EXPECT_EQ(d.opt(0)->text().startsWith(u'&'), tab == 3);
        EXPECT_EQ(d.lbl(19)->text(), QStringLiteral("Format"));
    }
    EXPECT_EQ(d.lbl(17)->text(), QStringLiteral("F&ont Size"));
}

TEST_F(OptionsFrame, NoCaptionIsClippedOnAnyTab) {
    frmPubOptions& d = Open();
    d.show();
    for (int tab = 0; tab < 5; ++tab) {
        d.sst()->setCurrentIndex(tab);
        EXPECT_EQ(Testing::ClippedCaptions(&d).join(u',').toStdString(), "") << tab;
    }
}

TEST_F(OptionsFrame, HoverHintsShowAButtonsTipUntilTheMouseReachesTheFreeSurface) {
    frmPubOptions& d = Open();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.sst()->setCurrentIndex(3);
    QLabel* status = d.lbl(14);
    const auto over = [](QWidget* widget) {
        QTest::mouseMove(widget, widget->rect().center());
    };
    // Guards against both texts being empty, which would make the checks below pass trivially.
    ASSERT_FALSE(d.sbtSign(7)->toolTip().isEmpty());
    over(d.sbtSign(7));
    EXPECT_EQ(status->text(), d.sbtSign(7)->toolTip());
    over(d.lsv(1)); // a list is no free surface
    EXPECT_EQ(status->text(), d.sbtSign(7)->toolTip());
    over(d.sbt(3));
    EXPECT_EQ(status->text(), d.sbt(3)->toolTip());
    // The strip along the bottom edge counts as free surface and clears the status.
    QTest::mouseMove(&d, QPoint(d.width() / 2, d.height() - 2));
    EXPECT_EQ(status->text(), QString());
    over(d.sbt(0));
    // Passing over a button and then onto the status label itself ends with no text, so the label
    // counts as free surface.
    over(status);
    EXPECT_EQ(status->text(), QString());
}

TEST_F(OptionsFrame, KeysRunTheirButtonOncePerRelease) {
    // Two proxies, p0 and p1, with no user; row 1 is selected and focused below.
    Write(Paths().psProxyFile,
          "Socks5\tp0\t1080\tN\t\t\t/PSEND\r\nSocks5\tp1\t1080\tN\t\t\t/PSEND\r\n");
    frmPubOptions& d = Open();
    QSignalSpy help(&d, &frmPubOptions::HelpRequested);
    int detailsOpened = 0;
    d.SetDetailHook([&](DetailDialog&) { ++detailsOpened; });
    d.show();
    ListRows::SelectOnly(d.lsv(2), d.lsv(2)->topLevelItem(1));
    d.lsv(2)->setFocus();

    Release(Qt::Key_D, Qt::AltModifier); // proxy tab: Default
    EXPECT_TRUE(ListRows::IsBold(d.lsv(2)->topLevelItem(1)));
    // Default stores the whole record line.
    EXPECT_EQ(OptionKey("Proxy Server", "Default"),
              QStringLiteral("Socks5\tp1\t1080\tN\t\t\t/PSEND"));
    // Neither Alt+Shift+D nor Ctrl+A opens a detail dialog.
    Release(Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
    Release(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(detailsOpened, 0);
    Release(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(detailsOpened, 1);
    // No declines the delete prompt, so nothing is deleted.
    answers = {Answer::No};
    Release(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("DEL_PROXY_PROMPT")});
    for (int tab = 0; tab < 5; ++tab) {
        d.sst()->setCurrentIndex(tab);
        // Ctrl+F1 asks for help once on each of the five tabs, the first time with "options.htm".
        Release(Qt::Key_F1, Qt::ControlModifier);
    }
    ASSERT_EQ(help.count(), 5);
    EXPECT_EQ(help.first().first().toString(), QStringLiteral("options.htm"));

    d.sst()->setCurrentIndex(1); // accounts: Alt+L on an empty list says so once
    Release(Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("NEED_SMTP_C")});
    d.sst()->setCurrentIndex(4);
    // On tab 4 the same keys raise no box.
    Release(Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(TakeBoxes().isEmpty());
}

TEST_F(OptionsFrame, ColumnClickSortsIgnoringCaseAndDoubleClickEdits) {
    Write(Paths().psSendersFile, "b\tb@x.example\t\r\nA\ta@x.example\t\r\nc\tc@x.example\t\r\n");
    frmPubOptions& d = Open();
    auto names = [&d] {
        QStringList shown;
        for (const QTreeWidgetItem* row : ListRows::All(d.lsv(0)))
            shown << row->text(0);
        return shown;
    };
    // The first click on column 0 sorts ascending ignoring case, a second click reverses it, and a
    // click on column 1 (the addresses a@, b@, c@) sorts ascending again.
    d.lsv_ColumnClick(0, 0);
    EXPECT_EQ(names(), (QStringList{"A", "b", "c"}));
    d.lsv_ColumnClick(0, 0);
    EXPECT_EQ(names(), (QStringList{"c", "b", "A"}));
    d.lsv_ColumnClick(0, 1);
    EXPECT_EQ(names(), (QStringList{"A", "b", "c"}));

    QStringList captions;
    d.SetDetailHook([&](DetailDialog& detail) { captions << detail.windowTitle(); });
    // Only the double-click on list 0 produces a caption, and it edits b, not the first row now
    // shown.
    d.lsv_DblClick(1);
    d.lsv_DblClick(0);
    // The current row is still the first one loaded.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Edit Custom Sender - b <b@x.example>")});
}

TEST_F(OptionsFrame, ClosingRefreshesTheMainWindowWithoutMarkingAChange) {
    Open();
    // Index 2 closes; the main window reloads once while pblnClose is set, and the flag is false
    // again afterwards.
    dialog->OptionsButton_Click(2);
    EXPECT_EQ(main.optionListReloads, 1);
    EXPECT_TRUE(main.closingSeen);
    EXPECT_FALSE(main.changed);
    EXPECT_FALSE(frmPubOptions::pblnClose);
}

TEST_F(OptionsFrame, NumberBoxesTakeDigitsAndCheckTheirRangeOnLeaving) {
    frmPubOptions& d = Open();
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.sst()->setCurrentIndex(4);
    d.txt(14)->clear();
    // Only digits are kept: "1a-2 " leaves "12", and Backspace then leaves "1".
    QTest::keyClicks(d.txt(14), QStringLiteral("1a-2 "));
    QTest::keyClick(d.txt(14), Qt::Key_Backspace);
    EXPECT_EQ(d.txt(14)->text(), QStringLiteral("1"));
    // The box holds "123" with the cursor at the start, so Delete removes the 1.
    QTest::keyClicks(d.txt(14), QStringLiteral("23"));
    QTest::keyClick(d.txt(14), Qt::Key_Home);
    // Delete deletes, as in any box, also when the keyboard gives it its DEL character.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(d.txt(14), &del);
    EXPECT_EQ(d.txt(14)->text(), QStringLiteral("23"));
    // 10 + 4 is the same box; 5 is refused with INTERVAL_LIMIT, the tab stays on 4 and the text
    // stays "5".
    d.txt(10 + 4)->setText(QStringLiteral("5"));
    LoseFocus(d, d.txt(14));
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("INTERVAL_LIMIT")});
    EXPECT_EQ(d.sst()->currentIndex(), 4);
    EXPECT_EQ(d.txt(14)->text(), QStringLiteral("5"));
    // 26 passes; 55 is refused with TIMES_LIMIT; 301 is refused with OBO_LIMIT while 300 passes.
    d.txt(14)->setText(QStringLiteral("26"));
    d.txt(15)->setText(QStringLiteral("55"));
    LoseFocus(d, d.txt(15));
    d.txt(15)->setText(QStringLiteral("1")); // the refused box has the focus back
    d.txt(0)->setText(QStringLiteral("301"));
    LoseFocus(d, d.txt(0));
    d.txt(0)->setText(QStringLiteral("300"));
    LoseFocus(d, d.txt(0));
    EXPECT_EQ(TakeBoxes(), (QStringList{"TIMES_LIMIT", "OBO_LIMIT"}));
}

TEST_F(OptionsFrame, SaveRefusesABadValueAndWritesTheKeysInOrder) {
    frmPubOptions& d = Open();
    const QByteArray before = Read(Paths().psOptionsFile);
    // Times of 0 is refused before anything is written, so the file is unchanged.
    d.txt(15)->setText(QStringLiteral("0"));
    d.OptionsButton_Click(0);
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("TIMES_LIMIT")});
    EXPECT_EQ(Read(Paths().psOptionsFile), before);
    d.txt(15)->setText(QStringLiteral("3"));
    // Proxy use with no proxy stored asks for one and switches to tab 0, still writing nothing.
    d.cbx(0)->setChecked(true);
    d.OptionsButton_Click(0);
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("NEED_PROXY")});
    EXPECT_EQ(d.sst()->currentIndex(), 0);
    EXPECT_EQ(Read(Paths().psOptionsFile), before);

    d.cbx(0)->setChecked(false);
    d.opt(4)->setChecked(true);
    d.opt(6)->setChecked(true);
    d.cbb(2)->setCurrentText(QStringLiteral("14"));
    const QString entry = main.charsets.value(0);
    // The combo shows the part of the entry after " | ", while the stored Encoding is the text
    // before the first space.
    d.cbb(3)->setCurrentText(entry.mid(entry.indexOf(QStringLiteral(" | ")) + 3));
    d.txt(0)->setText(QStringLiteral("7"));
    d.OptionsButton_Click(0);
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("SAVE_SUCC")});
    QStringList keys;
    for (const QString& line : Lines(Paths().psOptionsFile))
        keys << line.section(u'=', 0, 0);
    // Keys are written section by section in this fixed order.
    EXPECT_EQ(keys, (QStringList{"[Proxy Server]", "Use", "[Signature]", "AutoAdd", "[Other]",
                                 "Startup", "Font Name", "Font Size", "Format", "Encoding",
                                 "Interval", "Times", "OBO Interval", "Del Folder"}));
    const auto& other = Mailcore::Options::Shared().psOtherOpt;
    // Indices 0, 2, 3, 4, 6 and 7 of psOtherOpt hold Startup, font size, encoding, format, Times
    // and OBO Interval, all updated by the save.
    EXPECT_EQ(QStringList({other[0], other[2], other[3], other[4], other[6], other[7]}),
              QStringList({"Sys", "14", entry.left(entry.indexOf(u' ')), "Rich", "3", "7"}));

    // Only the first restore prompt is answered No, leaving "7"; the second restores the defaults.
    answers = {Answer::No};
    d.OptionsButton_Click(1);
    EXPECT_EQ(d.txt(0)->text(), QStringLiteral("7"));
    d.OptionsButton_Click(1);
    EXPECT_EQ(TakeBoxes(), (QStringList{"RESTORE_SET", "RESTORE_SET"}));
    EXPECT_TRUE(d.opt(3)->isChecked());
    EXPECT_TRUE(d.opt(5)->isChecked());
    EXPECT_EQ(d.cbb(2)->currentText(), QStringLiteral("10"));
    EXPECT_EQ(QStringList({d.txt(14)->text(), d.txt(15)->text(), d.txt(0)->text()}),
              QStringList({"26", "1", "0"}));
    EXPECT_TRUE(d.cbx(4)->isChecked());
    // Restoring also writes utf-8 as the stored Encoding.
    EXPECT_EQ(OptionKey("Other", "Encoding"), QStringLiteral("utf-8"));
}

// Values the controls cannot show are shown as their stand-ins and kept by a Save that changes
// nothing; a choice the user makes is written.
TEST_F(OptionsFrame, SaveKeepsWhatItCannotShow) {
    const Fundal::APIFuns api;
    // Values that no control offers: an unknown startup, a missing font face and a size outside
    // the list.
    for (const auto& [key, value] :
         {std::pair{"Startup", "Odd"}, {"Font Name", "No Such Face 7"}, {"Font Size", "13"}})
        api.WriteIni(Paths().psOptionsFile, "Other", QLatin1String(key), QLatin1String(value));
    Mailcore::Options::Shared().LoadOptions();
    frmPubOptions& d = Open();
    d.show();
    // The unknown startup value checks none of the startup radio buttons.
    EXPECT_FALSE(d.opt(2)->isChecked() || d.opt(3)->isChecked() || d.opt(4)->isChecked());
    // The combo shows whatever family the font system resolves for the missing name.
    EXPECT_EQ(d.cbb(1)->currentText(), QFontInfo(QFont("No Such Face 7")).family());
    QTest::mouseClick(d.sbt(0), Qt::LeftButton);
    EXPECT_EQ(TakeBoxes(), QStringList{QStringLiteral("SAVE_SUCC")});
    // A save that changes nothing keeps the values the controls could not show.
    EXPECT_EQ(OptionKey("Other", "Startup"), QStringLiteral("Odd"));
    EXPECT_EQ(OptionKey("Other", "Font Name"), QStringLiteral("No Such Face 7"));
    EXPECT_EQ(OptionKey("Other", "Font Size"), QStringLiteral("13"));

    // Switches to the tab that holds opt(4), so the mouse click reaches it.
    for (int tab = 0; tab < d.sst()->count(); ++tab)
        if (d.sst()->widget(tab)->isAncestorOf(d.opt(4)))
            d.sst()->setCurrentIndex(tab);
    QTest::mouseClick(d.opt(4), Qt::LeftButton);
    d.cbb(2)->setCurrentText(QStringLiteral("12"));
    QTest::mouseClick(d.sbt(0), Qt::LeftButton);
    TakeBoxes();
    // Choices the user makes are written, while the font name, left untouched, keeps its stored
    // value.
    EXPECT_EQ(OptionKey("Other", "Startup"), QStringLiteral("Sys"));
    EXPECT_EQ(OptionKey("Other", "Font Size"), QStringLiteral("12"));
    EXPECT_EQ(OptionKey("Other", "Font Name"), QStringLiteral("No Such Face 7"));
}
