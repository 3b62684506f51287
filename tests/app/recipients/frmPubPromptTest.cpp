/*
 * Tests the prompt recipients dialog over a prompts file in the test folder and the fake main
 * window's copy of the same lines. Open writes the file, fills the copy with its non-blank lines
 * and builds the dialog; the list shows the copy sorted, while Add, Edit and Delete rewrite the
 * file. Typed answers and Yes or No answers for the scripted prompter are used up in order, and
 * Take returns the questions and messages recorded since the last Take. The tests cover loading,
 * each command's checks, failed writes, find and the command keys.
 */
#include "app/recipients/frmPubPrompt.h"
#include "app/recipients/SortedList.h"
#include "platform/files/WriteFaults.h"
#include "tests/app/recipients/DialogTestBase.h"

#include <QPushButton>
#include <QTest>

#include <functional>

using Tavrel::frmPubPrompt;

namespace {

class frmPubPromptTest : public Testing::DialogTest {
protected:
    // The dialog over a prompts file of these lines, the main window's copy its non-blank ones.
    std::unique_ptr<frmPubPrompt> Open(const QByteArray& file) {
        WriteAll(Path("prompts.dll"), file);
        main.prompts.clear();
        // Splitting on LF and dropping CR fills the copy alike from CR LF and LF files; the empty
        // piece after the final newline is skipped as blank.
        for (const QByteArray& line : file.split('\n')) {
            const QString text = QString::fromUtf8(line).remove(u'\r');
            if (!text.trimmed().isEmpty())
                main.prompts << text;
        }
        return std::make_unique<frmPubPrompt>(main, Path("prompts.dll"));
    }
    QByteArray File() const { return ReadAll(Path("prompts.dll")); }
};

TEST_F(frmPubPromptTest, LoadsSortedOrShowsThePlaceholder) {
    auto dialog = Open("bob@example.com\r\nAnn <ann@example.com>\r\n");
    EXPECT_EQ(dialog->lstRecips()->Rows(),
              QStringList({"Ann <ann@example.com>", "bob@example.com"}));
    // The file lists the second entry first; the list sorts the rows and makes the first one
    // current.
    EXPECT_EQ(dialog->lstRecips()->currentRow(), 0);
    // A file of blanks only gives the placeholder row, which Edit and Delete then treat as no
    // entry and answer with a message only.
    dialog = Open("  \r\n\r\n");
    EXPECT_EQ(dialog->lstRecips()->Rows(), QStringList{"NO_PROMPT"});
    dialog->EditPromptRecipient();
    dialog->DeletePromptRecipients();
    EXPECT_EQ(prompter.Take(),
              QStringList({"Information: NO_RECI_EDIT", "Information: NO_RECI_DEL"}));
}

TEST_F(frmPubPromptTest, AddChecksTheEntryRefusesDuplicatesAndAppends) {
    auto dialog = Open("");
    // An invalid answer is asked again with itself as the default; Cancel stops.
    prompter.typed = {"not valid", " Zed <zed@example.com> "};
    // The first answer fails the check and is offered again as the default; the second, with
    // spaces around it, is trimmed and saved.
    dialog->AddPromptRecipient();
    EXPECT_EQ(prompter.Take(), QStringList({"Input: INPUT_RECIP []", "Information: INPUT_RECIP",
                                            "Input: INPUT_RECIP [not valid]"}));
    EXPECT_EQ(dialog->lstRecips()->Rows(), QStringList{"Zed <zed@example.com>"});
    EXPECT_EQ(File(), "Zed <zed@example.com>\r\n");
    // The leading spaces and the different case of name and address still make it the same entry.
    prompter.typed = {"  zed <ZED@example.com>"};
    dialog->AddPromptRecipient();
    EXPECT_EQ(prompter.Take(), QStringList({"Input: INPUT_RECIP [Zed <zed@example.com>]",
                                            "Information: ITEM_EXIST"}));
    dialog->AddPromptRecipient(); // cancelled
    EXPECT_EQ(File(), "Zed <zed@example.com>\r\n");
}

TEST_F(frmPubPromptTest, EditReplacesEveryEqualLineAndRefusesASameEntry) {
    // The sorted list shows one row for the two equal lines, first and third in the file.
    auto dialog = Open("a@example.com\r\nb@example.com\r\na@example.com\r\n");
    const QByteArray before = File();
    const struct {
        const char* answer;
        const char* shown; // the message after the question, if any
    } unchanged[] = {
        {"a@example.com", nullptr},      // the same text: nothing, no message
        {"A@example.com", "ITEM EXIST"}, // only the case differs: the row itself matches
        {"b@example.com", "ITEM EXIST"},
        {"", nullptr},
    };
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.answer);
        // Each case reselects row 0 and expects both the file and the messages to show nothing
        // changed.
        dialog->lstRecips()->setCurrentRow(0);
        prompter.typed = {c.answer};
        dialog->EditPromptRecipient();
        QStringList expected{"Input: INPUT_RECIP [a@example.com]"};
        if (c.shown)
            expected << QStringLiteral("Information: ") + c.shown;
        EXPECT_EQ(prompter.Take(), expected);
        EXPECT_EQ(File(), before);
    }
    dialog->lstRecips()->setCurrentRow(0);
    prompter.typed = {"z@example.com"};
    dialog->EditPromptRecipient();
    // Editing row 0 rewrites both equal lines in the file, each in its own place.
    EXPECT_EQ(File(), "z@example.com\r\nb@example.com\r\nz@example.com\r\n");
    // The list shows the main window's copy: the second equal row stays until reloaded.
    EXPECT_EQ(dialog->lstRecips()->Rows(),
              QStringList({"a@example.com", "b@example.com", "z@example.com"}));
    // Drops the recorded question so the next check starts empty.
    prompter.Take();
    // No current row: nothing is edited.
    dialog->lstRecips()->setCurrentItem(nullptr);
    dialog->EditPromptRecipient();
    EXPECT_EQ(prompter.Take(), QStringList());
}

TEST_F(frmPubPromptTest, DeleteAsksRemovesEveryEqualLineAndBringsThePlaceholderBack) {
    auto dialog = Open("a@example.com\r\nb@example.com\r\na@example.com\r\n");
    dialog->DeletePromptRecipients(); // nothing selected, still asked; No
    EXPECT_EQ(prompter.Take(), QStringList{"YesNo: DEL_RECI_PROMPT"});
    // Rows 0 and 1 of the sorted list are the two different entries.
    dialog->lstRecips()->item(0)->setSelected(true);
    dialog->lstRecips()->item(1)->setSelected(true);
    dialog->DeletePromptRecipients(); // No
    EXPECT_EQ(File(), "a@example.com\r\nb@example.com\r\na@example.com\r\n");
    prompter.boxAnswers = {Testing::ScriptedPrompter::Answer::Yes};
    // Yes removes every line equal to a selected row, so both copies of the first entry go.
    dialog->DeletePromptRecipients();
    EXPECT_EQ(File(), "b@example.com\r\n");
    EXPECT_EQ(dialog->lstRecips()->Rows(), QStringList{"b@example.com"});
    dialog->lstRecips()->selectAll();
    prompter.boxAnswers = {Testing::ScriptedPrompter::Answer::Yes};
    dialog->DeletePromptRecipients();
    EXPECT_EQ(File(), "");
    EXPECT_EQ(dialog->lstRecips()->Rows(), QStringList{"NO_PROMPT"});
    prompter.typed = {"c@example.com"};
    // An add onto the placeholder replaces it instead of being listed beside it.
    dialog->AddPromptRecipient();
    EXPECT_EQ(dialog->lstRecips()->Rows(), QStringList{"c@example.com"});
    EXPECT_EQ(File(), "c@example.com\r\n");
}

// Add, Edit and Delete whose write fails: a message names the file, the file is as it was and
// the list shows what it holds.
TEST_F(frmPubPromptTest, AWriteThatFailsIsNamedAndNothingUnstoredIsShown) {
    const QByteArray stored = "a@example.com\r\nb@example.com\r\n";
    // Every failure names the full path in single quotes.
    const QString failed = "Exclamation: '" + Path("prompts.dll") + "' SAVE_FAILED";
    const struct {
        const char* name;
        std::function<void(frmPubPrompt&)> command;
        QStringList shown;
    } cases[] = {
        {"add",
         [&](frmPubPrompt& d) {
             prompter.typed = {"c@example.com"};
             // Each command runs through a click on its button, so the button's own wiring is
             // covered too.
             QTest::mouseClick(d.sbtAdd(), Qt::LeftButton);
         },
         {"Input: INPUT_RECIP []", failed}},
        {"edit",
         [&](frmPubPrompt& d) {
             prompter.typed = {"z@example.com"};
             QTest::mouseClick(d.sbtEdit(), Qt::LeftButton);
         },
         {"Input: INPUT_RECIP [a@example.com]", failed}},
        {"delete",
         [&](frmPubPrompt& d) {
             d.lstRecips()->selectAll();
             prompter.boxAnswers = {Testing::ScriptedPrompter::Answer::Yes};
             QTest::mouseClick(d.sbtDel(), Qt::LeftButton);
         },
         {"YesNo: DEL_RECI_PROMPT", failed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh file and dialog; the fault covers only the command, and Clear
        // runs before the checks.
        auto dialog = Open(stored);
        dialog->show();
        Platform::WriteFaults::FailAfter(0);
        c.command(*dialog);
        Platform::WriteFaults::Clear();
        EXPECT_EQ(prompter.Take(), c.shown);
        EXPECT_EQ(File(), stored);
        // The list keeps the stored rows: nothing from the failed command appears.
        EXPECT_EQ(dialog->lstRecips()->Rows(), QStringList({"a@example.com", "b@example.com"}));
    }
}

TEST_F(frmPubPromptTest, FindSelectsMatchingRowsOnly) {
    auto dialog = Open("Ann <ann@example.com>\r\nbob@example.com\r\nANNA@example.org\r\n");
    // All rows are selected first, so the find must also unselect the row that does not match.
    dialog->lstRecips()->selectAll();
    // The leading space is dropped, and the match ignores case and can fall anywhere in a row.
    prompter.typed = {" ann"};
    dialog->FindPromptRecipients();
    EXPECT_EQ(dialog->lstRecips()->SelectedRows(),
              QStringList({"Ann <ann@example.com>", "ANNA@example.org"}));
    prompter.typed = {"nowhere"};
    dialog->FindPromptRecipients();
    // A search that matches nothing leaves no row selected.
    EXPECT_TRUE(dialog->lstRecips()->SelectedRows().isEmpty());
}

TEST_F(frmPubPromptTest, KeysOnPressRunOneCommandEach) {
    auto dialog = Open("a@example.com\r\n");
    dialog->show();
    QWidget* target = dialog->lstRecips();
    target->setFocus();
    QTest::keyRelease(target, Qt::Key_F3); // its press went elsewhere
    EXPECT_TRUE(prompter.Take().isEmpty());
    QTest::keyPress(target, Qt::Key_A, Qt::AltModifier);
    // The command runs on the press itself, before the release arrives.
    EXPECT_EQ(prompter.Take(), QStringList{"Input: INPUT_RECIP []"});
    // The release of that press runs nothing more.
    QTest::keyRelease(target, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(target, Qt::Key_E, Qt::AltModifier);
    QTest::keyClick(target, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_F3);
    // One question per key, in the order pressed: Alt+E edits, Shift+Delete deletes and F3 finds.
    EXPECT_EQ(prompter.Take(), QStringList({"Input: INPUT_RECIP [a@example.com]",
                                            "YesNo: DEL_RECI_PROMPT", "Input: FIND_RECI []"}));
}

} // namespace
