#include "app/recipients/frmPubSaveRecips.h"
#include "tests/app/recipients/DialogTestBase.h"
#include "tests/foundation/FileSizeLimit.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Tavrel::frmPubSaveRecips;

namespace {

class frmPubSaveRecipsTest : public Testing::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        main.recipients = {"Ann Lee <ann@example.com>, bad", "cc@example.com", ""};
    }
};

TEST_F(frmPubSaveRecipsTest, OpensTickedWithTheHomePath) {
    frmPubSaveRecips dialog(main);
    EXPECT_EQ(dialog.windowTitle(), "Save Recipients");
    EXPECT_TRUE(dialog.cbxTo()->isChecked() && dialog.cbxCC()->isChecked() &&
                dialog.cbxBCC()->isChecked());
    EXPECT_EQ(dialog.txtFile()->text(), QDir::home().filePath("MyRecipients.txt"));
    EXPECT_TRUE(dialog.txtFile()->isReadOnly());
    EXPECT_EQ(dialog.sbtSave()->toolTip(), "sbtSave");
}

// The checks come in order, each stopping the save before anything is written.
TEST_F(frmPubSaveRecipsTest, ChecksInOrder) {
    const struct {
        bool to, cc, bcc;
        const char* path;
        const char* shown;
    } cases[] = {
        {false, false, false, "", "Information: NEED FIELD"},
        {false, false, true, "", "Information: NO_RECIP"}, // BCC blank, To and CC filled
        {true, false, true, "  ", "Information: NEED_FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        frmPubSaveRecips dialog(main);
        dialog.cbxTo()->setChecked(c.to);
        dialog.cbxCC()->setChecked(c.cc);
        dialog.cbxBCC()->setChecked(c.bcc);
        dialog.txtFile()->setText(c.path);
        dialog.SaveRecipientsToFile();
        EXPECT_EQ(prompter.Take(), QStringList{c.shown});
        EXPECT_EQ(main.promptSaves, 0);
    }
}

TEST_F(frmPubSaveRecipsTest, SavesTickedBoxesReplacesTheFileAndUpdatesPrompts) {
    frmPubSaveRecips dialog(main);
    prompter.files.push_back(Path("mine.txt"));
    dialog.sbtChoose()->click();
    ASSERT_EQ(prompter.requests.size(), 1u);
    EXPECT_EQ(prompter.requests[0].defaultSuffix, "txt");
    EXPECT_EQ(prompter.requests[0].nameFilters.first(), "Text Files (Tab Separated) (*.txt)");
    EXPECT_EQ(dialog.txtFile()->text(), Path("mine.txt"));
    dialog.sbtChoose()->click(); // cancelled: the path stays
    EXPECT_EQ(dialog.txtFile()->text(), Path("mine.txt"));
    prompter.Take();

    WriteAll(Path("mine.txt"), "old\told@example.com\r\n");
    dialog.cbxCC()->setChecked(false);
    dialog.SaveRecipientsToFile();
    dialog.SaveRecipientsToFile();
    EXPECT_EQ(ReadAll(Path("mine.txt")), "Ann Lee\tann@example.com\r\n");
    const QString success = "Information: SAVE_REC_SUCC '" + Path("mine.txt") + "' EXP_SUCCB";
    EXPECT_EQ(prompter.Take(), QStringList({success, success}));
    EXPECT_EQ(main.promptSaves, 2);
    EXPECT_EQ(main.promptReads, 2);
    EXPECT_TRUE(dialog.cbxTo()->isChecked());
    EXPECT_FALSE(dialog.cbxCC()->isChecked());
}

TEST_F(frmPubSaveRecipsTest, NoValidEntryOrAFailedWriteKeepTheOldFile) {
    const QByteArray old = "old\told@example.com\r\n";
    WriteAll(Path("mine.csv"), old);
    frmPubSaveRecips dialog(main);
    dialog.txtFile()->setText(Path("mine.csv"));
    main.recipients = {"bad", "<x@example.com>", ""};
    dialog.SaveRecipientsToFile();
    EXPECT_EQ(prompter.Take(), QStringList());
    EXPECT_EQ(ReadAll(Path("mine.csv")), old);

    main.recipients = {"Ann Lee <ann@example.com>", "", ""};
    {
        FileSizeLimit full(8);
        dialog.SaveRecipientsToFile();
    }
    EXPECT_EQ(ReadAll(Path("mine.csv")), old);
    EXPECT_EQ(prompter.Take(),
              QStringList{"Exclamation: SAVE_RECIPS_FAILED '" + Path("mine.csv") + "'"});
    EXPECT_EQ(main.promptSaves, 2);
    EXPECT_EQ(main.promptReads, 2);
}

TEST_F(frmPubSaveRecipsTest, F1AndHelpAskForTheirPage) {
    frmPubSaveRecips dialog(main);
    QSignalSpy help(&dialog, &frmPubSaveRecips::HelpRequested);
    dialog.show();
    QTest::keyRelease(&dialog, Qt::Key_F1); // a release alone: the press went elsewhere
    QTest::keyPress(&dialog, Qt::Key_F1);
    QTest::keyRelease(&dialog, Qt::Key_F1);
    dialog.sbtHelp()->click();
    ASSERT_EQ(help.size(), 2);
    EXPECT_EQ(help[0][0].toString(), "save-recipients.htm");
}

} // namespace
