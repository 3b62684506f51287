/*
 * Tests for the Select Recipients dialog. They cover opening text files and workbooks with
 * scripted answers for the column count and separator, the sheet question and sheet chooser, and a
 * workbook reader that runs apart from the window and can be cancelled. They also cover damaged or
 * partly unreadable files, moving rows between the All list and the To, CC and BCC lists, and
 * merging the lists into main.recipients without repeating a mailbox. Key and hover handling is
 * tested last. The fixture's Dialog() passes a chooser callback that counts every showing and
 * hands the sheets to chooser when a test sets one, and Open() queues a file with its answers,
 * then waits until no reader is active.
 */
#include "app/recipients/frmPubSelCts.h"
#include "app/recipients/SortedList.h"
#include "app/recipients/frmPubSelSheets.h"
#include "platform/process/ProcessHandle.h"
#include "tests/app/recipients/DialogTestBase.h"
#include "tests/support/MailboxSpellings.h"
#include "tests/support/workbooks/PythonWorkbook.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using Tavrel::frmPubSelCts;
using Tavrel::frmPubSelSheets;
using Answer = Testing::ScriptedPrompter::Answer;

namespace {

class frmPubSelCtsTest : public Testing::DialogTest {
protected:
    // The dialog; the chooser, when shown, is handled by chooser.
    std::unique_ptr<frmPubSelCts> Dialog() {
        // choosers counts every showing, even when no chooser is set.
        return std::make_unique<frmPubSelCts>(main, [this](frmPubSelSheets& sheets) {
            ++choosers;
            if (chooser)
                chooser(sheets);
        });
    }
    // Opens path with the answers typed, in order, and waits for a workbook's reader.
    void Open(frmPubSelCts& dialog, const QString& path, std::deque<QString> answers) {
        // Replacing rather than appending means only this path is offered.
        prompter.files = {path};
        prompter.typed = std::move(answers);
        dialog.ReadRecipientsFile();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.WorkbookBeingRead(); }, 120000));
    }
    // A key as the user types it: to the control that has the focus.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // keyClick sends both press and release, to the focused control rather than the dialog.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // The dialog shown and active, for keys and clicks.
    std::unique_ptr<frmPubSelCts> ShownDialog() {
        auto dialog = Dialog();
        dialog->show();
        dialog->activateWindow();
        // EXPECT rather than ASSERT, because googletest's ASSERT macros need a function returning
        // void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    // Runs whenever the dialog shows its sheet chooser; empty means the chooser is left to itself.
    std::function<void(frmPubSelSheets&)> chooser;
    int choosers = 0;
};

TEST_F(frmPubSelCtsTest, OpenAsksColumnsAndSeparatorAndAddsToWhatIsThere) {
    WriteAll(Path("a.txt"), "Bob\tbob@example.com\r\nann\tann@example.com\r\n");
    WriteAll(Path("b.csv"), "Bob,bob@example.com\r\n");
    WriteAll(Path("c"), "Cy::cy@example.com\r\nDi\tdi@example.com\r\n");
    auto dialog = Dialog();
    EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);
    // The answer "3" is asked again (INPUT_COL twice), and "2" is accepted.
    Open(*dialog, Path("a.txt"), {"3", "2"});
    EXPECT_EQ(prompter.Take(), QStringList({"File: Open Recipients File", "Input: INPUT_COL [2]",
                                            "Input: INPUT_COL [2]"}));
    const QStringList filters = prompter.requests.back().nameFilters;
    // Four filters in all: the first ends in (*.txt), the second in (*.xls *.xlsx).
    ASSERT_EQ(filters.size(), 4);
    EXPECT_TRUE(filters[0].startsWith("Text Files") && filters[0].endsWith("(*.txt)"));
    EXPECT_TRUE(filters[1].endsWith("(*.xls *.xlsx)"));
    Open(*dialog, Path("b.csv"), {"2"});
    prompter.Take();
    // A file with no extension is asked for its separator, offered as {Tab}; with "::" only the Cy
    // line is read.
    Open(*dialog, Path("c"), {"2", "::"});
    EXPECT_EQ(prompter.Take(), QStringList({"File: Open Recipients File", "Input: INPUT_COL [2]",
                                            "Input: INPUT_SEP [{Tab}]"}));
    // With {Tab}, only the Di line is read this time.
    Open(*dialog, Path("c"), {"2", "{Tab}"});
    // Rows from all four opens accumulate, both Bob rows included, and sort ignoring case, so
    // "ann" comes before "Bob".
    EXPECT_EQ(dialog->lstAll()->Rows(),
              QStringList({"ann <ann@example.com>", "Bob <bob@example.com>",
                           "Bob <bob@example.com>", "Cy <cy@example.com>", "Di <di@example.com>"}));
    EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);
}

TEST_F(frmPubSelCtsTest, OpenStopsOnAMissingFileOrAnEmptyAnswer) {
    WriteAll(Path("c"), "Cy::cy@example.com\r\n");
    auto dialog = Dialog();
    // A missing file is reported by path and nothing more is asked.
    Open(*dialog, Path("gone.txt"), {});
    EXPECT_EQ(prompter.Take(),
              QStringList({"File: Open Recipients File",
                           "Exclamation: '" + Path("gone.txt") + "' FILE_DELETED"}));
    // An empty answer to the column question stops the open, as an empty separator does on the
    // next line.
    Open(*dialog, Path("c"), {""});
    Open(*dialog, Path("c"), {"2", ""});
    prompter.files.clear();
    dialog->ReadRecipientsFile(); // no file chosen
    EXPECT_EQ(dialog->lstAll()->count(), 0);
}

TEST_F(frmPubSelCtsTest, WorkbookSheetQuestionAndChooser) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xlsx")));
    ASSERT_TRUE(Testing::MakeWorkbook("make-one", Path("one.xls")));
    auto dialog = Dialog();
    QSignalSpy shown(dialog.get(), &frmPubSelCts::WorkbookOpenRequested);
    // Yes: the workbook goes to the desktop and the chooser lists its sheets, all ticked.
    chooser = [&](frmPubSelSheets& sheets) {
        QListWidget* list = sheets.lst();
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(1)->text(), "Team");
        EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
        // Unticking "All Sheets" unticks every row; ticking it again re-ticks them, as the later
        // steps show.
        list->item(0)->setCheckState(Qt::Unchecked); // All Sheets clears every row
        EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
        list->item(0)->setCheckState(Qt::Checked);
        list->item(0)->setCheckState(Qt::Unchecked);
        list->item(0)->setCheckState(Qt::Checked);
        for (int i = 1; i < 3; ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
        // With only "All Sheets" ticked, no real sheet is chosen, so NEED_SHEET is shown and the
        // chooser stays.
        sheets.ReturnSelectedSheets(); // only "All Sheets" ticked
        EXPECT_EQ(prompter.Take().last(), "Information: NEED_SHEET");
        list->item(2)->setCheckState(Qt::Checked);
        // Only the second sheet is read, which adds the single Bob Stone row.
        sheets.ReturnSelectedSheets();
    };
    prompter.boxAnswers = {Answer::Yes};
    Open(*dialog, Path("team.xlsx"), {"2"});
    // Answering Yes also asks, once, for the workbook to be opened on the desktop at its path.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0][0].toString(), Path("team.xlsx"));
    EXPECT_EQ(dialog->lstAll()->Rows(), QStringList{"Bob Stone <bob@example.com>"});

    // Cancelling the chooser adds nothing.
    chooser = [](frmPubSelSheets& sheets) {
        sheets.sbtCancel()->click();
    };
    prompter.boxAnswers = {Answer::Yes};
    Open(*dialog, Path("team.xlsx"), {"2"});
    // Cancel at the sheet question ends the open without showing the chooser; the list still has
    // its one row.
    prompter.boxAnswers = {Answer::Cancel};
    Open(*dialog, Path("team.xlsx"), {"2"});
    EXPECT_EQ(dialog->lstAll()->count(), 1);
    prompter.Take();
    // No reads every sheet without the chooser, adding five rows.
    prompter.boxAnswers = {Answer::No};
    Open(*dialog, Path("team.xlsx"), {"2"});
    EXPECT_EQ(prompter.Take(), QStringList({"File: Open Recipients File", "Input: INPUT_COL [2]",
                                            "YesNoCancel: PROMPT_SHEETS_SEL"}));
    EXPECT_EQ(dialog->lstAll()->count(), 1 + 5);
    // A one-sheet workbook skips both the question and the chooser.
    Open(*dialog, Path("one.xls"), {"1"}); // one sheet: no question
    EXPECT_EQ(prompter.Take(), QStringList({"File: Open Recipients File", "Input: INPUT_COL [2]"}));
    // Only the two Yes answers showed the chooser.
    EXPECT_EQ(choosers, 2);
    EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);
}

// The workbook reader runs apart from the window: while it is stuck (here on a named pipe that
// nobody writes), keys still work, another file or the merge waits, and Cancel ends the reader
// without closing the dialog. A good workbook opened by keys then lists its rows.
TEST_F(frmPubSelCtsTest, StuckReaderLeavesTheDialogAnsweringAndCancelEndsIt) {
    const QString pipe = Path("stuck.xls");
    // A named pipe no process writes to, so a reader opening it blocks.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xls")));
    auto dialog = ShownDialog();
    dialog->lstAll()->AddRows({"Ann <ann@example.com>", "Bob <bob@example.com>"});
    dialog->lstAll()->setFocus();
    prompter.files = {pipe};
    prompter.typed = {"2"};
    Key(Qt::Key_O, Qt::AltModifier);
    // Waits up to a minute for a reader to start and report a nonzero id.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->WorkbookBeingRead() && dialog->WorkbookBeingRead()->ReaderId(); },
        60000));
    // A handle on the reader's process, used to see it end after Cancel.
    const auto reader = Platform::ProcessHandle::Open(dialog->WorkbookBeingRead()->ReaderId());
    ASSERT_TRUE(reader.Valid());
    EXPECT_EQ(dialog->sttPrompt()->text(), "Opening '" + pipe + "'...");
    // Hovering the prompt label would bring back the resting text, but not while a file is being
    // opened.
    QTest::mouseMove(dialog->sttPrompt()); // where the resting text would come back
    EXPECT_EQ(dialog->sttPrompt()->text(), "Opening '" + pipe + "'...");

    // Alt+A selects all and Alt+T copies to To while the reader is stuck.
    Key(Qt::Key_A, Qt::AltModifier);
    Key(Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(dialog->lstTo()->count(), 2);
    // A second Alt+O asks nothing, as the prompts checked below show.
    Key(Qt::Key_O, Qt::AltModifier); // one file at a time
    Key(Qt::Key_Return);             // no merge meanwhile
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(main.recipients[0], "");
    EXPECT_FALSE(reader.Ended());

    // Cancel ends only the reader: the dialog stays open and the resting text returns.
    QTest::mouseClick(dialog->sbtCancel(), Qt::LeftButton);
    EXPECT_FALSE(dialog->WorkbookBeingRead());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.Ended(); }, 60000));
    EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);
    EXPECT_EQ(prompter.Take(), QStringList({"File: Open Recipients File", "Input: INPUT_COL [2]"}));

    QSignalSpy ended(dialog.get(), &frmPubSelCts::ReadingEnded);
    prompter.files = {Path("team.xls")};
    prompter.typed = {"2"};
    // No to the sheet question reads both sheets, adding five rows to the two already listed.
    prompter.boxAnswers = {Answer::No}; // both sheets
    Key(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(ended.wait(120000));
    EXPECT_EQ(dialog->lstAll()->count(), 2 + 5);
    EXPECT_TRUE(dialog->lstAll()->Rows().contains("Bob Stone <bob@example.com>"));
    EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);
    Key(Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// A file the reader cannot make sense of is reported by name; nothing is added.
TEST_F(frmPubSelCtsTest, DamagedWorkbookIsReportedByName) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-team", Path("team.xls")));
    ASSERT_TRUE(Testing::MakeWorkbook("make-raw", Path("entity.xlsx"), "entity"));
    const QByteArray team = ReadAll(Path("team.xls"));
    // Half of a valid workbook makes a truncated file.
    WriteAll(Path("half.xls"), team.left(team.size() / 2));
    // Eight fixed leading bytes, then 5600 bytes from a fixed formula, so the file is the same on
    // every run.
    QByteArray garbage("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    for (int i = 0; i < 5600; ++i)
        garbage += static_cast<char>(i * 7919 % 251);
    WriteAll(Path("garbage.xls"), garbage);
    // Plain text under a workbook name.
    WriteAll(Path("text.xls"), "Ann\tann@example.com\r\n");
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"half.xls", "' cannot be read: it is not a workbook, or it is damaged."},
        {"garbage.xls", "' cannot be read: it is not a workbook, or it is damaged."},
        {"text.xls", "' cannot be read: it is not a workbook, or it is damaged."},
        {"entity.xlsx", "': these worksheets cannot be read and were left out: 'Raw'."},
    };
    auto dialog = ShownDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(*dialog, Path(c.name), {"2"});
        EXPECT_EQ(prompter.Take().last(),
                  "Exclamation: '" + Path(c.name) + QString::fromLatin1(c.says));
        // Nothing is added for any case, not even the workbook where only the 'Raw' sheet was left
        // out.
        EXPECT_EQ(dialog->lstAll()->count(), 0);
        EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);
    }
}

// Files opened by Alt+O as the user opens them: a date in the name column shows as the
// workbook shows it; a .csv split by ";" is still read by "," but the user is told which
// separator its lines seem to hold; a quoted name over the limit is named as left out and
// the rows after it, one whose name begins with the separator too, are read.
TEST_F(frmPubSelCtsTest, OpenedFilesAreReadAsShownAndWhatIsNotReadIsTold) {
    ASSERT_TRUE(Testing::MakeWorkbook("make-dates", Path("dates.xlsx")));
    WriteAll(Path("semi.csv"), "Ann;ann@example.com\r\nBob;bob@example.com\r\n");
    // The long name's line break stands just before its closing quote, which so starts a line.
    WriteAll(Path("long.txt"), "\"" + QByteArray(1100, 'a') +
                                   "\r\n\"\tlong@example.com\r\nMid\tmid@example.com\r\n"
                                   "\"\tTab\"\ttab@example.com\r\nEnd\tend@example.com\r\n");
    auto dialog = ShownDialog();
    // Like Open, but through Alt+O as the user types it; returns the prompts recorded.
    const auto open = [&](const QString& name, std::deque<QString> answers) {
        prompter.files = {Path(name)};
        prompter.typed = std::move(answers);
        Key(Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->WorkbookBeingRead(); }, 120000));
        return prompter.Take();
    };
    open("dates.xlsx", {"2"});
    // A date cell's text follows the workbook's own display format.
    EXPECT_TRUE(dialog->lstAll()->Rows().contains("2026-12-15 <d1@example.com>"));
    EXPECT_TRUE(dialog->lstAll()->Rows().contains("15 December 2026 2:05 PM <d2@example.com>"));
    // Emptied so the next file's result is checked alone.
    dialog->lstAll()->clear();

    // The .csv is split only by ","; the box names ";" as the separator the lines seem to use, and
    // no row is read.
    EXPECT_EQ(open("semi.csv", {"2"}).last(), "Exclamation: '" + Path("semi.csv") +
                                                  "' SEP_NONE\nSEP_WANTED \",\". SEP_SEEMS \";\".");
    EXPECT_EQ(dialog->lstAll()->count(), 0);

    // The refused name is cut to its first 60 characters plus "..." and shown with its address.
    EXPECT_EQ(open("long.txt", {"2"}).last(), "Exclamation: '" + Path("long.txt") +
                                                  "' NAME_REFUSED\n" + QString(60, u'a') +
                                                  "... <long@example.com>");
    // The quoted name starting with a tab reads as a row beginning with a space, and it sorts
    // first.
    EXPECT_EQ(
        dialog->lstAll()->Rows(),
        QStringList({" Tab <tab@example.com>", "End <end@example.com>", "Mid <mid@example.com>"}));
    EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);
}

// A line over 32 MB is left out and named in a box; the lines around it are read.
TEST_F(frmPubSelCtsTest, ALineOverTheLimitIsNamedAndTheOthersAreRead) {
    QByteArray bytes = "Ann\tann@example.com\r\n";
    bytes += QByteArray(32 * 1024 * 1024 + 1, 'x');
    bytes += "\r\nBob\tbob@example.com\r\n";
    WriteAll(Path("long.txt"), bytes);
    // Frees the 32 MB buffer once the file is written.
    bytes.clear();
    auto dialog = ShownDialog();
    prompter.files = {Path("long.txt")};
    prompter.typed = {"2"};
    // The test does not wait: the text file is read before the key returns, as the checks right
    // after it show.
    Key(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(prompter.Take().last(), "Exclamation: '" + Path("long.txt") +
                                          "' LINE_TOO_LONG\nline 2: " + QString(60, u'x') + "...");
    EXPECT_EQ(dialog->lstAll()->Rows(),
              QStringList({"Ann <ann@example.com>", "Bob <bob@example.com>"}));
    EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);
}

TEST_F(frmPubSelCtsTest, CopyRemoveAndDoubleClicks) {
    auto dialog = Dialog();
    // An empty All list gives NEED_RECIP_S.
    dialog->MoveSelectedRecipients("T");
    EXPECT_EQ(prompter.Take(), QStringList{"Information: NEED_RECIP_S"});
    dialog->lstAll()->AddRows(
        {"Ann <ann@example.com>", "Bob <bob@example.com>", "Other <ann@example.com>"});
    dialog->MoveSelectedRecipients("T"); // nothing selected: nothing, no message
    EXPECT_EQ(dialog->lstTo()->count(), 0);
    dialog->lstTo()->AddRows({"ANN <ANN@example.com>"});
    dialog->sbtSelAll()->click();
    dialog->sbtTo()->click();
    dialog->sbtBCC()->click();
    EXPECT_EQ(
        dialog->lstTo()->Rows(),
        QStringList({"ANN <ANN@example.com>", "Bob <bob@example.com>", "Other <ann@example.com>"}));
    EXPECT_EQ(dialog->lstBCC()->count(), 3);
    // Copying leaves the All list's selection in place.
    EXPECT_EQ(dialog->lstAll()->SelectedRows().size(), 3);
    // Double-clicking a row in All copies it to To; Bob is there already, so the count stays 3.
    Q_EMIT dialog->lstAll()->itemDoubleClicked(dialog->lstAll()->item(1));
    EXPECT_EQ(dialog->lstTo()->count(), 3);
    dialog->lstTo()->setCurrentRow(0);
    // Double-clicking a row in To removes it.
    Q_EMIT dialog->lstTo()->itemDoubleClicked(dialog->lstTo()->item(0));
    EXPECT_EQ(dialog->lstTo()->count(), 2);
    // Ann is no longer in To, so double-clicking her row adds it again.
    Q_EMIT dialog->lstAll()->itemDoubleClicked(dialog->lstAll()->item(0));
    EXPECT_EQ(dialog->lstTo()->count(), 3);
    dialog->lstTo()->selectAll();
    dialog->lstBCC()->item(0)->setSelected(true);
    // Delete removes the selected rows from To and BCC but leaves All alone; Clear then empties
    // only All.
    dialog->sbtDel()->click();
    EXPECT_EQ(dialog->lstTo()->count(), 0);
    EXPECT_EQ(dialog->lstBCC()->count(), 2);
    EXPECT_EQ(dialog->lstAll()->count(), 3);
    dialog->sbtClear()->click();
    EXPECT_EQ(dialog->lstAll()->count(), 0);
    EXPECT_EQ(dialog->lstBCC()->count(), 2);
}

// A row whose address a box holds already, bare, bracketed, in other letter case or behind a
// quoted name, is not appended again.
TEST_F(frmPubSelCtsTest, MergeAppendsOnlyAddressesTheBoxLacks) {
    // To is empty, CC holds Ann's bare address and BCC holds her quoted name in other letter case.
    main.recipients = {"", "ann@example.com", "\"Lee, Ann\" <ANN@Example.com>"};
    auto dialog = Dialog();
    const QStringList rows{"Ann <ann@example.com>", "Bob <bob@example.com>"};
    dialog->lstTo()->AddRows(rows);
    dialog->lstCC()->AddRows(rows);
    dialog->lstBCC()->AddRows(rows);
    dialog->sbtOK()->click();
    // Appended rows are joined with ", "; CC and BCC gain only Bob.
    EXPECT_EQ(main.recipients[0], "Ann <ann@example.com>, Bob <bob@example.com>");
    EXPECT_EQ(main.recipients[1], "ann@example.com, Bob <bob@example.com>");
    EXPECT_EQ(main.recipients[2], "\"Lee, Ann\" <ANN@Example.com>, Bob <bob@example.com>");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The merge tells mailboxes apart as the send does: a row in another spelling of an address
// the box holds is not appended.
TEST_F(frmPubSelCtsTest, MergeTakesEachSpellingOfOneMailboxAsOne) {
    // Each pair is two spellings of one mailbox; the box keeps its own spelling and gains nothing.
    for (const Testing::MailboxSpelling& pair : Testing::MailboxSpellings()) {
        SCOPED_TRACE(pair.what);
        main.recipients = {pair.first, "", ""};
        auto dialog = Dialog();
        dialog->lstTo()->AddRows({"Ann <" + pair.second + ">"});
        dialog->sbtOK()->click();
        EXPECT_EQ(main.recipients[0], pair.first);
    }
}

TEST_F(frmPubSelCtsTest, RowsWithoutANameMergeAsBareAddressesOnce) {
    main.recipients = {"Cy <cy@example.com>", "", ""};
    auto dialog = Dialog();
    dialog->lstTo()->AddRows({"cy@example.com", "di@example.com", "Di <DI@example.com>"});
    dialog->lstCC()->AddRows({"ed@example.com", "ED@example.com"});
    dialog->sbtOK()->click();
    EXPECT_EQ(main.recipients[0], "Cy <cy@example.com>, Di <DI@example.com>");
    // The two case variants of ed merge once; which spelling wins is not checked.
    EXPECT_EQ(main.recipients[1].toLower(), "ed@example.com");
}

TEST_F(frmPubSelCtsTest, CancelLeavesTheBoxes) {
    main.recipients = {"x@example.com", "", ""};
    auto dialog = Dialog();
    dialog->lstTo()->AddRows({"Ann <ann@example.com>"});
    dialog->sbtCancel()->click();
    EXPECT_EQ(main.recipients[0], "x@example.com");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// A long merge runs in one go: no event gets in to start a second one or to edit the lists.
TEST_F(frmPubSelCtsTest, LongMergeRunsWithoutLettingEventsIn) {
    main.recipients = {"first@example.com", "", ""};
    auto dialog = Dialog();
    QStringList rows;
    for (int i = 0; i < 500; ++i)
        rows << QStringLiteral("P%1 <p%1@example.com>").arg(i, 3, 10, QLatin1Char('0'));
    dialog->lstTo()->AddRows(rows);
    int pokes = 0;
    // The timer would fire as soon as events are processed; pokes staying 0 shows the merge
    // processes none.
    QTimer::singleShot(0, dialog.get(), [&] { ++pokes; });
    dialog->MergeRecipientsIntoMessage();
    EXPECT_EQ(pokes, 0);
    EXPECT_EQ(main.recipients[0], "first@example.com, " + rows.join(", "));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(frmPubSelCtsTest, KeysOnPressRunOneCommandEachAndHoverShowsHints) {
    auto dialog = Dialog();
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->lstAll()->AddRows({"Ann <ann@example.com>", "Bob <bob@example.com>"});
    dialog->lstTo()->AddRows({"Ann <ann@example.com>", "Bob <bob@example.com>"});
    dialog->lstAll()->setFocus();
    dialog->lstTo()->item(0)->setSelected(true);
    // Delete with focus in All does nothing to To's selected row.
    QTest::keyPress(dialog->lstAll(), Qt::Key_Delete); // the Delete key in lstAll: nothing
    QTest::keyRelease(dialog->lstAll(), Qt::Key_Delete);
    EXPECT_EQ(dialog->lstTo()->count(), 2);
    // A press of Alt+D alone deletes exactly one row.
    QTest::keyPress(dialog->lstAll(), Qt::Key_D, Qt::AltModifier); // Alt+D once, not twice
    EXPECT_EQ(dialog->lstTo()->count(), 1);
    dialog->lstTo()->setFocus();
    dialog->lstTo()->item(0)->setSelected(true);
    // A release of Delete in To removes its selected row.
    QTest::keyRelease(dialog->lstTo(), Qt::Key_Delete);
    EXPECT_EQ(dialog->lstTo()->count(), 0);
    ASSERT_EQ(QApplication::focusWidget(), dialog->lstTo());
    // Ctrl+A in To still selects every row of All, and Shift+C then copies them to CC.
    QTest::keyPress(dialog->lstTo(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dialog->lstAll()->SelectedRows().size(), 2);
    QTest::keyPress(dialog->lstTo(), Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(dialog->lstCC()->count(), 2);
    QSignalSpy help(dialog.get(), &frmPubSelCts::HelpRequested);
    QTest::keyPress(dialog->lstTo(), Qt::Key_F1);
    EXPECT_EQ(help.size(), 1);

    QEvent enter(QEvent::Enter);
    // Hovering a button shows its hint in the prompt label; moving over the label restores the
    // resting text.
    QCoreApplication::sendEvent(dialog->sbtTo(), &enter);
    EXPECT_EQ(dialog->sttPrompt()->text(), "sbtTo");
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(dialog->sttPrompt(), &move);
    EXPECT_EQ(dialog->sttPrompt()->text(), frmPubSelCts::RestingText);

    // A press of Escape rejects and hides the dialog.
    QTest::keyPress(dialog->lstTo(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
