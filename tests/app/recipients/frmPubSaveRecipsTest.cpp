/*
 * Tests for the Save Recipients dialog, built on the DialogTest fixture: main holds the To, CC and
 * BCC text in that order and counts promptSaves and promptReads, while prompter hands out queued
 * file choices and records each message as "Kind: text". The tests cover the dialog's defaults,
 * the order of its checks, writing the ticked boxes to a chosen file, keeping the old file when
 * nothing valid is saved or the write fails, and the cells a workbook script reads back. One test
 * round-trips through Select Recipients, and the last covers F1 and the Help button.
 */
#include "app/recipients/frmPubSaveRecips.h"
#include "app/recipients/frmPubSelCts.h"
#include "app/recipients/frmPubSelSheets.h"
#include "mailcore/recipients/RecipientEntry.h"
#include "mailcore/sending/MessageAssembly.h"
#include "smtp/Contacts.h"
#include "tests/app/recipients/DialogTestBase.h"
#include "tests/foundation/FileSizeLimit.h"
#include "tests/mailcore/sending/QtPrinters.h"
#include "tests/support/workbooks/PythonWorkbook.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using Tavrel::frmPubSaveRecips;

namespace {

class frmPubSaveRecipsTest : public Testing::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // To holds one recipient and one entry that is no address ("bad"), CC a bare address and
        // BCC nothing; later tests rely on "bad" being named as left over and on BCC being blank.
        main.recipients = {"Ann Lee <ann@example.com>, bad", "cc@example.com", ""};
    }
};

TEST_F(frmPubSaveRecipsTest, OpensTickedWithTheHomePath) {
    frmPubSaveRecips dialog(main);
    EXPECT_EQ(dialog.windowTitle(), "Save Recipients");
    EXPECT_TRUE(dialog.cbxTo()->isChecked() && dialog.cbxCC()->isChecked() &&
                dialog.cbxBCC()->isChecked());
    EXPECT_EQ(dialog.txtFile()->text(), QDir::home().filePath("MyRecipients.txt"));
    // Being read-only, the path changes only through the Choose button or code.
    EXPECT_TRUE(dialog.txtFile()->isReadOnly());
    EXPECT_EQ(dialog.sbtSave()->toolTip(), "sbtSave");
}

// The checks come in order, each stopping the save before anything is written.
TEST_F(frmPubSaveRecipsTest, ChecksInOrder) {
    // Each case fails exactly one check while passing the checks before it: nothing ticked, then
    // only the blank BCC ticked, then a path of two spaces, which counts as no file.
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
        // No save was counted, so failing any check stops the dialog before the save step starts.
        EXPECT_EQ(main.promptSaves, 0);
    }
}

TEST_F(frmPubSaveRecipsTest, SavesTickedBoxesReplacesTheFileAndUpdatesPrompts) {
    frmPubSaveRecips dialog(main);
    prompter.files.push_back(Path("mine.txt"));
    dialog.sbtChoose()->click();
    // Exactly one file request was made, carrying the txt suffix and the tab-separated filter
    // first.
    ASSERT_EQ(prompter.requests.size(), 1u);
    EXPECT_EQ(prompter.requests[0].defaultSuffix, "txt");
    EXPECT_EQ(prompter.requests[0].nameFilters.first(), "Text Files (Tab Separated) (*.txt)");
    EXPECT_EQ(dialog.txtFile()->text(), Path("mine.txt"));
    // No file is queued this time, so the prompter answers as if cancelled.
    dialog.sbtChoose()->click(); // cancelled: the path stays
    EXPECT_EQ(dialog.txtFile()->text(), Path("mine.txt"));
    // Clears the recorded prompts so only the save messages are compared below.
    prompter.Take();

    // The file already has a row; the expected content below shows it is replaced, not appended
    // to.
    WriteAll(Path("mine.txt"), "old\told@example.com\r\n");
    dialog.cbxCC()->setChecked(false);
    dialog.SaveRecipientsToFile();
    // Saving twice still leaves a single row, so each save rewrites the whole file.
    dialog.SaveRecipientsToFile();
    EXPECT_EQ(ReadAll(Path("mine.txt")), "Ann Lee\tann@example.com\r\n");
    const QString success =
        "Exclamation: SAVE_REC_SUCC '" + Path("mine.txt") + "' EXP_SUCCB\nSAVE_REC_LEFT\nbad";
    EXPECT_EQ(prompter.Take(), QStringList({success, success}));
    // Each successful save adds one to both counters.
    EXPECT_EQ(main.promptSaves, 2);
    EXPECT_EQ(main.promptReads, 2);
    // The ticks the user set survive a save.
    EXPECT_TRUE(dialog.cbxTo()->isChecked());
    EXPECT_FALSE(dialog.cbxCC()->isChecked());
}

TEST_F(frmPubSaveRecipsTest, NoValidEntryOrAFailedWriteKeepTheOldFile) {
    const QByteArray old = "old\told@example.com\r\n";
    WriteAll(Path("mine.csv"), old);
    frmPubSaveRecips dialog(main);
    dialog.txtFile()->setText(Path("mine.csv"));
    // Neither "bad" nor a bracketed address with no name counts as a recipient, so both are listed
    // and the file is not touched.
    main.recipients = {"bad", "<x@example.com>", ""};
    dialog.SaveRecipientsToFile();
    EXPECT_EQ(prompter.Take(), QStringList{"Exclamation: SAVE_REC_NONE\nbad\n<x@example.com>"});
    EXPECT_EQ(ReadAll(Path("mine.csv")), old);

    main.recipients = {"Ann Lee <ann@example.com>", "", ""};
    {
        // While full is in scope, writes are held to 8 bytes, fewer than the 26-byte row, so the
        // write fails.
        FileSizeLimit full(8);
        dialog.SaveRecipientsToFile();
    }
    EXPECT_EQ(ReadAll(Path("mine.csv")), old);
    EXPECT_EQ(prompter.Take(),
              QStringList{"Exclamation: SAVE_RECIPS_FAILED '" + Path("mine.csv") + "'"});
    // The counters also rose for the no-recipient and failed-write attempts, unlike a failed
    // check, which left them at 0.
    EXPECT_EQ(main.promptSaves, 2);
    EXPECT_EQ(main.promptReads, 2);
}

// Saved in each format and read back as a spreadsheet user's tools read it: every name as
// typed (a quoted one with its comma whole, without its quotes), no cell a spreadsheet would run
// (a formula-like name in a .csv after a "'"), and every entry that is no recipient named in
// the box beside the success.
TEST_F(frmPubSaveRecipsTest, EveryNameIsSavedAsTypedAndEveryLeftoverIsNamed) {
    main.recipients = {"\"Smith, John\" <john@example.org>, ok@example.org, notanaddress",
                       "=HYPERLINK(\"http://x.example\") <f1@example.org>, +1 Ann <f2@example.org>",
                       "-Ann <f3@example.org>, @Ann <f4@example.org>, Bo, Lee <bo@example.org>"};
    const QStringList names{
        "Smith, John", "ok", "=HYPERLINK(\"http://x.example\")", "+1 Ann", "-Ann", "@Ann", "Lee"};
    const QStringList addresses{"john@example.org", "ok@example.org", "f1@example.org",
                                "f2@example.org",   "f3@example.org", "f4@example.org",
                                "bo@example.org"};
    frmPubSaveRecips dialog(main);
    for (const char* name : {"saved.txt", "saved.csv", "saved.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = Path(name);
        dialog.txtFile()->setText(path);
        QTest::mouseClick(dialog.sbtSave(), Qt::LeftButton);
        EXPECT_EQ(prompter.Take(), QStringList{"Exclamation: SAVE_REC_SUCC '" + path +
                                               "' EXP_SUCCB\nSAVE_REC_LEFT\nnotanaddress\nBo"});
        // The workbook script returns JSON whose rows hold, per cell, its text at [0] and its type
        // at [1].
        const QJsonArray rows =
            QJsonDocument::fromJson(Testing::RunWorkbookScript({QStringLiteral("cells"), path}))
                .object()[u"rows"]
                .toArray();
        ASSERT_EQ(rows.size(), names.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonArray row = rows[i].toArray();
            ASSERT_EQ(row.size(), 2);
            const QString typed = names[i];
            const bool csv = QString::fromLatin1(name).endsWith(".csv");
            // For example "+1 Ann" is formula-like, so in the .csv its cell must read "'+1 Ann",
            // while .txt and .xlsx keep it as typed.
            const bool formulaLike = QStringLiteral("=+-@").contains(typed[0]);
            EXPECT_EQ(row[0][0].toString(), csv && formulaLike ? u'\'' + typed : typed);
            EXPECT_EQ(row[1][0].toString(), addresses[i]);
            for (const QJsonValue cell : row) {
                // Every cell, addresses included, is stored as a string ("s").
                EXPECT_EQ(cell[1].toString(), "s");
                if (csv)
                    EXPECT_FALSE(QStringLiteral("=+-@").contains(cell[0].toString()[0]));
            }
        }
    }
    // With no valid entry the target file is never created.
    main.recipients = {"notanaddress, <x@example.org>", "", ""};
    dialog.txtFile()->setText(Path("none.csv"));
    QTest::mouseClick(dialog.sbtSave(), Qt::LeftButton);
    EXPECT_EQ(prompter.Take(),
              QStringList{"Exclamation: SAVE_REC_NONE\nnotanaddress\n<x@example.org>"});
    EXPECT_FALSE(QFile::exists(Path("none.csv")));
}

// The recipients a message names as the send takes them: name and address, in order.
QList<std::pair<QString, QString>> Named(const QString& text) {
    Qpx::Contacts contacts;
    Mailcore::RecipientEntry::Entries(text, [&contacts](QStringView entry) {
        Mailcore::MessageAssembly::AddContact(contacts, entry);
        return true;
    });
    QList<std::pair<QString, QString>> named;
    for (int i = 1; i <= contacts.Count(); ++i)
        named.append({contacts.DispName(i), contacts.EmailAddr(i)});
    std::sort(named.begin(), named.end());
    return named;
}

// What Save Recipients writes, in each format, Select Recipients offers again: every recipient,
// name and address as the send takes them, commas, "<", quotes, a formula-like name and other
// scripts included.
TEST_F(frmPubSaveRecipsTest, EverySavedRecipientIsOfferedAgainBySelectRecipients) {
    // Ten entries, each a case the file formats must keep: a comma or "<" inside quotes, inner and
    // escaped quotes, non-Latin letters, a formula-like name, a leading apostrophe, a backslash
    // and a bare address.
    const QString typed = QStringLiteral(
        "\"Smith, John\" <john@example.org>, \"Smith <Sales>\" <anna@example.org>, "
        "Anna \"Nan\" Lee <nan@example.org>, \"\\\"Boss\\\" Day\" <boss@example.org>, "
        "Zoë Ångström <zoe@example.org>, 李小龍 <li@example.org>, =SUM(1) <f@example.org>, "
        "'=x <g@example.org>, back\\slash <bs@example.org>, ok@example.org");
    QList<std::pair<QString, QString>> saved = Named(typed);
    for (auto& [savedName, address] : saved) {
        if (address == "ok@example.org")
            savedName = "ok"; // a bare address is saved under the part before "@"
    }
    // Sorted again because renaming the bare address can change its place.
    std::sort(saved.begin(), saved.end());
    ASSERT_EQ(saved.size(), 10);
    for (const char* name : {"round.txt", "round.csv", "round.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = Path(name);
        main.recipients = {typed, "", ""};
        {
            // The save dialog is destroyed before Select Recipients opens the same file.
            frmPubSaveRecips save(main);
            prompter.files.push_back(path);
            QTest::mouseClick(save.sbtChoose(), Qt::LeftButton);
            QTest::mouseClick(save.sbtSave(), Qt::LeftButton);
        }
        // Every entry is a recipient, so the message is Information with no leftover list.
        ASSERT_EQ(prompter.Take().last(), "Information: SAVE_REC_SUCC '" + path + "' EXP_SUCCB");

        // The boxes are emptied so the merge result is exactly what was read from the file.
        main.recipients = {"", "", ""};
        Tavrel::frmPubSelCts select(main, [](Tavrel::frmPubSelSheets&) {});
        prompter.files.push_back(path);
        // "2" answers the column-count question.
        prompter.typed = {"2"};
        QTest::mouseClick(select.sbtOpen(), Qt::LeftButton);
        // Waits up to two minutes for a workbook reader to finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !select.WorkbookBeingRead(); }, 120000));
        QTest::mouseClick(select.sbtSelAll(), Qt::LeftButton);
        QTest::mouseClick(select.sbtTo(), Qt::LeftButton);
        QTest::mouseClick(select.sbtOK(), Qt::LeftButton);
        EXPECT_EQ(prompter.Take(),
                  (QStringList{"File: Open Recipients File", "Input: INPUT_COL [2]"}));
        // The merged To text must parse back to the same ten name and address pairs.
        EXPECT_EQ(Named(main.recipients[0]), saved);
    }
}

TEST_F(frmPubSaveRecipsTest, F1AndHelpAskForTheirPage) {
    frmPubSaveRecips dialog(main);
    QSignalSpy help(&dialog, &frmPubSaveRecips::HelpRequested);
    dialog.show();
    QTest::keyRelease(&dialog, Qt::Key_F1); // a release alone: the press went elsewhere
    QTest::keyPress(&dialog, Qt::Key_F1);
    QTest::keyRelease(&dialog, Qt::Key_F1);
    dialog.sbtHelp()->click();
    // The lone release did not count; the press with its release and the button click gave the two
    // requests.
    ASSERT_EQ(help.size(), 2);
    EXPECT_EQ(help[0][0].toString(), "save-recipients.htm");
}

} // namespace
