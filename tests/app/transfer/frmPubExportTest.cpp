/*
 * Drives the export dialog through its own buttons, list and keys, while the fixture's scripted
 * folder-chooser and message-box answers stand in for the user. Each test gets a fresh, shown
 * dialog built on the fixture's separate data folder. It then checks the path box, the ticks in
 * the data-set list, the boxes raised (recorded by their key text) and what appears under the
 * chosen destination. Each answer must be queued before the click that uses it, which is why
 * Choose pushes the folder first and clicks the open button after.
 */
#include "app/transfer/frmPubExport.h"

#include "app/transfer/DataSetList.h"
#include "mailcore/transfer/DataSets.h"

#include "TransferWindowTest.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Platform::MessageBoxSeam;
using Tavrel::frmPubExport;

namespace {

class frmPubExportTest : public TransferWindowTest {
protected:
    // The base SetUp must run first, because it prepares the data paths the dialog is built from;
    // the window is shown so that geometry, focus and key input behave as on screen.
    void SetUp() override {
        TransferWindowTest::SetUp();
        window = std::make_unique<frmPubExport>(data);
        window->show();
    }
    // The chooser takes the front of folders when it opens, so the answer is queued before the
    // click; an empty string plays a cancelled chooser.
    void Choose(const QString& folder) {
        folders.push_back(folder);
        window->sbtOpen()->click();
    }
    // Changes the row's check state directly, so the list sees an item change without any mouse
    // click on the row.
    void Tick(int row, bool ticked) {
        window->lst()->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }

    std::unique_ptr<frmPubExport> window;
    QString dest = NewFolder("dest");
};

// With no path entered, OK raises only an information box asking for one; the expected ticks are
// every data set's caption in the order DataSets::Rows gives them.
TEST_F(frmPubExportTest, OpensWithEveryRowTickedAndNoPath) {
    EXPECT_EQ(window->windowTitle(), "Export Data");
    EXPECT_EQ(window->lbl()->text(), "Export Path");
    EXPECT_TRUE(window->txt()->text().isEmpty());
    EXPECT_FALSE(window->txt()->isReadOnly());
    QStringList captions;
    for (const Mailcore::DataSet& set : Mailcore::DataSets::Rows())
        captions << set.Caption;
    EXPECT_EQ(window->lst()->Ticked(), captions);
    EXPECT_EQ(window->sbtOK()->toolTip(), "sbtOK");

    window->sbtOK()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, MessageBoxSeam::Style::Information);
    EXPECT_EQ(boxes[0].title, "Corvimo");
    EXPECT_EQ(boxes[0].text, "SELECT_PATH");
}

// The doubled size is undone, because the dialog keeps a fixed size ending 6 pixels past Cancel's
// bottom-right corner; right() is inclusive, so a Cancel edge at 300 gives a width of 300 + 1 + 6
// = 307.
TEST_F(frmPubExportTest, KeepsItsSizeFittedToCancel) {
    const QSize fitted = window->size();
    window->resize(fitted * 2);
    EXPECT_EQ(window->size(), fitted);
    const QRect cancel = window->sbtCancel()->geometry();
    EXPECT_EQ(window->width(), cancel.right() + 1 + 6);
    EXPECT_EQ(window->height(), cancel.bottom() + 1 + 6);
    EXPECT_EQ(cancel.right(), window->lst()->geometry().right());
    EXPECT_LT(window->sbtHelp()->geometry().right(), window->sbtOK()->geometry().left());
}

TEST_F(frmPubExportTest, AllDataSwitchesTheOtherRowsOnly) {
    Choose(dest);
    // Row 0 is All Data: unticking it unticks every other row too, so nothing is left ticked, and
    // the OK click that follows is refused.
    Tick(0, false);
    EXPECT_TRUE(window->lst()->Ticked().isEmpty());
    window->sbtOK()->click();
    // Ticking it back ticks all ten rows; unticking one other row then leaves nine, with All Data
    // still among them.
    Tick(0, true);
    Tick(2, false); // other rows leave All Data as it is
    EXPECT_EQ(window->lst()->Ticked().size(), 9);
    EXPECT_TRUE(window->lst()->Ticked().contains("All Data"));
    // A click on All Data's caption while it is current copies its tick again.
    const QRect allData = window->lst()->visualItemRect(window->lst()->item(0));
    QTest::mouseClick(window->lst()->viewport(), Qt::LeftButton, {}, allData.center());
    EXPECT_EQ(window->lst()->Ticked().size(), 10);
    // Off and on again ticks every row; unticking rows 1 to 9 then leaves All Data ticked alone,
    // which still counts as no data to export.
    Tick(0, false);
    Tick(0, true);
    for (int row = 1; row < 10; ++row)
        Tick(row, false);
    window->sbtOK()->click();
    // Both refused OK clicks, the one with nothing ticked and the one with only All Data, raise
    // NEED_DATA, and no export folder is made.
    EXPECT_EQ(TakeBoxes(), (QStringList{"NEED_DATA", "NEED_DATA"}));
    EXPECT_FALSE(QFileInfo::exists(dest + "/KorbData"));
}

TEST_F(frmPubExportTest, ChoosingTheDestination) {
    const QString inside = data.psLogsPath;
    const QString cdrom = NewFolder("cdrom");
    // Makes the fixture report this folder as lying on a read-only drive.
    readOnly << cdrom;
    const struct {
        QString answer;
        QString path;
        QStringList boxes;
    } steps[] = {
        {dest, dest, {}},
        {"", dest, {}},
        {cdrom, dest, {"CANNOT_CD"}},
        {inside, dest, {"EXPORT_IN_DATA"}},
    };
    // A good folder is taken; a cancel keeps the current path; a read-only folder and a folder
    // inside the data folder are each refused with their own box, and the path stays at dest.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.answer.toStdString());
        Choose(step.answer);
        EXPECT_EQ(window->txt()->text(), step.path);
        EXPECT_EQ(TakeBoxes(), step.boxes);
    }
    // chooserTitles gets one entry per opening of the chooser, so the first entry is the title of
    // the first step.
    EXPECT_EQ(chooserTitles.first(), "Select Export Folder");
}

TEST_F(frmPubExportTest, AnExistingExportIsReplacedOnlyAfterYes) {
    Choose(dest);
    WriteFile(dest + "/KorbData/data/macros.dll", "older export");
    // One answer is queued per click, since each question box takes the front answer; No and
    // Cancel must both leave the old export alone.
    for (const auto answer : {MessageBoxSeam::Answer::No, MessageBoxSeam::Answer::Cancel}) {
        answers.push_back(answer);
        window->sbtOK()->click();
        EXPECT_EQ(TakeBoxes(), QStringList{"DATA_EXIST"});
        // Only the old data folder is left and no logs folder has appeared, which shows that
        // nothing was copied.
        EXPECT_EQ(QDir(dest + "/KorbData").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"data"});
    }
    answers.push_back(MessageBoxSeam::Answer::Yes);
    window->sbtOK()->click();
    EXPECT_EQ(TakeBoxes(), (QStringList{"DATA_EXIST", "EXPORT_SUCC"}));
    // After Yes, the export's macros file matches the live one byte for byte, and the logs folder
    // is exported next to it.
    EXPECT_EQ(Read(dest + "/KorbData/data/macros.dll"), Read(data.psMacrosFile));
    EXPECT_TRUE(QFileInfo(dest + "/KorbData/logs").isDir());
    // Its work done, the dialog closes.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// A path typed into the box is the destination when it names a folder.
TEST_F(frmPubExportTest, ATypedPathIsTheDestination) {
    window->activateWindow();
    // Real key input reaches the line edit only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(window->txt(), Qt::LeftButton);
    QTest::keyClicks(window->txt(), dest + "/none");
    window->sbtOK()->click();
    EXPECT_EQ(TakeBoxes(), QStringList{"SELECT_PATH"});
    EXPECT_TRUE(window->isVisible());
    // Five backspaces remove "/none", leaving dest; the trailing space typed next does not stop
    // dest from being taken as the folder.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(window->txt(), Qt::Key_Backspace);
    QTest::keyClick(window->txt(), Qt::Key_Space);
    Key(window.get(), Qt::Key_Return);
    EXPECT_EQ(TakeBoxes(), QStringList{"EXPORT_SUCC"});
    EXPECT_EQ(Read(dest + "/KorbData/data/macros.dll"), Read(data.psMacrosFile));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(frmPubExportTest, AFailedCopyIsNoSuccess) {
    Choose(dest);
    // A plain file sits where the data folder must be created, so the copy fails after Yes is
    // given to the replace question.
    WriteFile(dest + "/KorbData/data", "a file where the data folder must go");
    answers.push_back(MessageBoxSeam::Answer::Yes);
    window->sbtOK()->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].style, MessageBoxSeam::Style::Exclamation);
    // value() yields an empty string when there are too few lines, so a box shaped differently
    // fails the comparison instead of going out of range.
    EXPECT_EQ(boxes[1].text.split('\n').value(0), "EXPORT_FAILED");
    EXPECT_EQ(boxes[1].text.split('\n').value(2), dest + "/KorbData/data");
}

TEST_F(frmPubExportTest, F1AndEnterActOnPressOncePerPress) {
    QSignalSpy help(window.get(), &frmPubExport::HelpRequested);
    window->lst()->setFocus();
    // F1 acts on the key press and emits the page name once; its release emits nothing more.
    Press(window.get(), Qt::Key_F1);
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.at(0).at(0).toString(), "export-data.htm");
    Release(window.get(), Qt::Key_F1);
    EXPECT_EQ(help.count(), 1);

    // With focus on the Help button, Return still runs OK, which asks for a path, rather than
    // pressing Help.
    window->sbtHelp()->setFocus();
    Press(window.get(), Qt::Key_Return);
    EXPECT_EQ(TakeBoxes(), QStringList{"SELECT_PATH"});
    // A held key runs once; its release and a release alone do nothing.
    Press(window.get(), Qt::Key_Return, Qt::NoModifier, true);
    Release(window.get(), Qt::Key_Return, Qt::NoModifier, true);
    Release(window.get(), Qt::Key_Return);
    Release(window.get(), Qt::Key_Enter);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(help.count(), 1);
}

// The Help button emits the same signal, and Cancel hides the dialog.
TEST_F(frmPubExportTest, HelpButtonAndCancel) {
    QSignalSpy help(window.get(), &frmPubExport::HelpRequested);
    window->sbtHelp()->click();
    EXPECT_EQ(help.count(), 1);
    window->sbtCancel()->click();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
