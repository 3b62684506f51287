#include "app/recipients/frmPubSelSheets.h"
#include "tests/app/recipients/DialogTestBase.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

using Tavrel::frmPubSelSheets;

namespace {

class frmPubSelSheetsTest : public Testing::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        sheets = std::make_unique<frmPubSelSheets>(nullptr, QStringList{"Team", "Suppliers"});
        sheets->show();
        sheets->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheets.get()));
        sheets->lst()->setFocus();
    }

    std::unique_ptr<frmPubSelSheets> sheets;
};

// The chooser opens while the key that answered the question before it is still down: that
// key's release chooses nothing; a press of Enter, however short, is OK.
TEST_F(frmPubSelSheetsTest, EnterChoosesOnThePressOnly) {
    QListWidget* list = sheets->lst();
    QTest::keyRelease(list, Qt::Key_Return);
    EXPECT_TRUE(sheets->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space); // unticks Team
    ASSERT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    QTest::keyPress(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(sheets->isVisible());
    EXPECT_EQ(sheets->result(), QDialog::Accepted);
    EXPECT_EQ(sheets->Chosen(), QStringList{"Suppliers"});
    EXPECT_TRUE(prompter.Take().isEmpty());
}

TEST_F(frmPubSelSheetsTest, F1AsksForHelpAndEscChoosesNothing) {
    QSignalSpy help(sheets.get(), &frmPubSelSheets::HelpRequested);
    QTest::keyPress(sheets->lst(), Qt::Key_F1);
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0][0].toString(), frmPubSelSheets::HelpPage);
    QTest::keyRelease(sheets->lst(), Qt::Key_F1);
    QTest::keyClick(sheets->lst(), Qt::Key_Escape);
    EXPECT_FALSE(sheets->isVisible());
    EXPECT_EQ(sheets->result(), QDialog::Rejected);
    EXPECT_TRUE(sheets->Chosen().isEmpty());
    EXPECT_EQ(help.size(), 1);
}

} // namespace
