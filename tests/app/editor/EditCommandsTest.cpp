// The Edit menu's target rule and its commands on the rich body and on the text controls.
#include "app/editor/EditCommands.h"
#include "app/editor/HtmlCommand.h"

#include "../support/FakeHtmlEditor.h"
#include "tips/KeyTipsFile.h"

#include "foundation/ControlName.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "unitext/UniText.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using Tavrel::EditCommands;
using Tavrel::EditTarget;
using Command = EditCommands::Command;
using Kind = EditTarget::Kind;

namespace {

// The controls an Edit command can meet, named as the main window names them.
struct EditForm {
    // Every control gets the window as its parent, so the raw pointers below are owned by the
    // window and die with it. The combo box is made editable so that it has the line edit which
    // the target and paste cases reach through cbb->lineEdit().
    EditForm() {
        auto* layout = new QVBoxLayout(&window);
        txt = Fundal::ControlName::Named(new QLineEdit(&window), "txt", 1);
        cbb = Fundal::ControlName::Named(new QComboBox(&window), "cbb", 0);
        cbb->setEditable(true);
        lsv = Fundal::ControlName::Named(new QListWidget(&window), "lsv", 0);
        subject = Box("utbSubject");
        content = Box("utbContent");
        source = Box("utbSource");
        // The casts give the initializer list a single element type, so that one loop can lay out
        // the line, combo, list and the three text boxes in turn.
        for (QWidget* control : {static_cast<QWidget*>(txt), static_cast<QWidget*>(cbb),
                                 static_cast<QWidget*>(lsv), static_cast<QWidget*>(subject),
                                 static_cast<QWidget*>(content), static_cast<QWidget*>(source)})
            layout->addWidget(control);
    }

    // Makes a text box under the window and gives it the object name the main window uses. It then
    // reads the stored properties kept under that same name, so each box behaves as the form's box
    // of that name.
    Lumitext::UniText* Box(const char* name) {
        auto* box = new Lumitext::UniText(&window);
        box->setObjectName(QLatin1String(name));
        box->ReadProperties(Lumitext::UniText::StoredSet(QLatin1String(name)));
        return box;
    }

    QWidget window;
    QLineEdit* txt;
    QComboBox* cbb;
    QListWidget* lsv;
    Lumitext::UniText* subject;
    Lumitext::UniText* content;
    Lumitext::UniText* source;
};

// Each test gets a fresh form, a fake rich editor and recording seams. Dialogs never block, and
// what they were asked can be checked afterwards.
class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(dir.path()));
        // Each input box is recorded as prompt|title|default, for example "FIND_WHAT|Corvimo|". It
        // is answered with findAnswer, which the Find cases set before they run.
        Platform::InputBoxSeam::SetHandler(
            [this](const QString& prompt, const QString& title, const QString& answer) {
                prompts << prompt + u'|' + title + u'|' + answer;
                return findAnswer;
            });
        // Message texts are kept in order, so a test can require a single FIND_FOCUS or no box at
        // all.
        Platform::MessageBoxSeam::SetHandler(
            [this](Platform::MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                return Platform::MessageBoxSeam::Answer::Ok;
            });
    }
    // The handlers capture this, so they are cleared here before the fixture is destroyed.
    void TearDown() override {
        Platform::InputBoxSeam::SetHandler({});
        Platform::MessageBoxSeam::SetHandler({});
    }

    // The rich editor is still passed in, so a test can check from its log that a text-control
    // command never reached it.
    bool Run(Command command, QWidget* control) {
        return EditCommands::Run(command, EditTarget::TextControl(control), editor);
    }

    QTemporaryDir dir;
    EditForm form;
    Testing::FakeHtmlEditor editor;
    // Empty until a Find case sets it. An empty answer is also one of the cases.
    QString findAnswer;
    QStringList prompts;
    QStringList boxes;
};

// The rich body is the target only while the body is rich and it was the last area used; focus
// then does not matter. Otherwise the focused widget decides. A combo box is found from its inner
// line edit, and a list or no focus gives no target.
TEST_F(EditCommandsTest, TargetFollowsBodyFormatLastAreaAndFocus) {
    struct Case {
        const char* name;
        bool rich;
        bool richFocused;
        QWidget* focused;
        Kind kind;
        QWidget* control;
    };
    EditForm& f = form;
    const Case cases[] = {
        {"rich body used last", true, true, f.subject->EditWidget(), Kind::Rich, nullptr},
        {"rich body used last, focus elsewhere", true, true, f.lsv, Kind::Rich, nullptr},
        {"subject focused after the rich body", true, false, f.subject->EditWidget(), Kind::Box,
         f.subject},
        {"plain body, rich flag left over", false, true, f.txt, Kind::Line, f.txt},
        {"combo box by its line", false, false, f.cbb->lineEdit(), Kind::Combo, f.cbb},
        {"plain body box", false, false, f.content->EditWidget(), Kind::Box, f.content},
        {"source box", true, false, f.source->EditWidget(), Kind::Box, f.source},
        {"attachment list", false, false, f.lsv, Kind::None, nullptr},
        {"no focus", false, false, nullptr, Kind::None, nullptr},
    };
    for (const Case& c : cases) {
        const EditTarget target = EditTarget::Of(c.rich, c.richFocused, c.focused);
        EXPECT_EQ(target.kind, c.kind) << c.name;
        EXPECT_EQ(target.control, c.control) << c.name;
    }
}

// Each Edit command on the rich body becomes exactly one editor command with the default option.
// Run answers true only for the commands that can change the document.
TEST_F(EditCommandsTest, RichBodyRunsTheEditorsCommandsAndReportsEdits) {
    struct Case {
        Command command;
        int number;
        bool edits;
    };
    const Case cases[] = {
        {Command::Undo, Tavrel::HtmlCommand::Undo, true},
        {Command::Redo, Tavrel::HtmlCommand::Redo, true},
        {Command::Cut, Tavrel::HtmlCommand::Cut, true},
        {Command::Copy, Tavrel::HtmlCommand::Copy, false},
        {Command::Paste, Tavrel::HtmlCommand::Paste, true},
        {Command::Delete, Tavrel::HtmlCommand::Delete, true},
        {Command::SelectAll, Tavrel::HtmlCommand::SelectAll, false},
        {Command::Find, Tavrel::HtmlCommand::Find, false},
    };
    const EditTarget rich{Kind::Rich, nullptr};
    for (const Case& c : cases) {
        // Cleared before each case, so the size check counts only this command's calls.
        editor.log.clear();
        EXPECT_EQ(EditCommands::Run(c.command, rich, editor), c.edits) << c.number;
        ASSERT_EQ(editor.log.size(), 1) << c.number;
        EXPECT_EQ(editor.log[0].Number, c.number);
        EXPECT_EQ(editor.log[0].Option, Tavrel::HtmlCommand::DefaultBehaviour);
    }
    // A command the editor refuses changed nothing.
    editor.refused.insert(Tavrel::HtmlCommand::Undo);
    // A refused Undo reports no edit, and Find on the rich body asked nothing through the input
    // box.
    EXPECT_FALSE(EditCommands::Run(Command::Undo, rich, editor));
    EXPECT_TRUE(prompts.isEmpty());
}

// Each control had its text put in by one edit, so one Undo empties it. One Redo brings all of it
// back, and a second Redo finds nothing left to redo.
TEST_F(EditCommandsTest, RedoRedoesAndASecondRedoKeepsTheText) {
    form.txt->insert(QStringLiteral("Anna"));
    form.subject->SelText(QStringLiteral("Offer"));
    for (QWidget* control : {static_cast<QWidget*>(form.txt), form.subject->EditWidget()}) {
        const auto text = [&] {
            return control == form.txt ? form.txt->text() : form.subject->Text();
        };
        const QString typed = text();
        Run(Command::Undo, control);
        EXPECT_TRUE(text().isEmpty()) << typed.toStdString();
        Run(Command::Redo, control);
        EXPECT_EQ(text(), typed);
        Run(Command::Redo, control);
        EXPECT_EQ(text(), typed);
    }
    // Text-control commands never touch the rich editor.
    EXPECT_TRUE(editor.log.isEmpty());
}

TEST_F(EditCommandsTest, FindSelectsTheFirstSameCaseOccurrenceOrChangesNothing) {
    form.txt->setText(QStringLiteral("ann@x.org, Ann@y.org"));
    form.content->Text(QStringLiteral("Dear Ann,\r\nAnn again"));
    struct Case {
        const char* answer;
        int lineStart;
        int boxStart; // counted with the CR LF
    };
    const Case cases[] = {{"Ann", 11, 5}, {"again", -1, 15}, {"ANN", -1, -1}, {"", -1, -1}};
    for (const Case& c : cases) {
        findAnswer = QLatin1String(c.answer);
        // A one-character selection at 0 is set first, so a failed search is seen to leave that
        // selection as it was.
        form.txt->setSelection(0, 1);
        form.content->SetSel(0, 1);
        // Twice: the search starts from the beginning each time.
        for (int round = 0; round < 2; ++round) {
            Run(Command::Find, form.txt);
            Run(Command::Find, form.content->EditWidget());
            // A failed search leaves the one-character selection, so the expected length falls
            // back to 1.
            const int length = c.lineStart >= 0 ? int(qstrlen(c.answer)) : 1;
            EXPECT_EQ(form.txt->selectionStart(), c.lineStart >= 0 ? c.lineStart : 0) << c.answer;
            EXPECT_EQ(form.txt->selectedText().size(), length) << c.answer;
            EXPECT_EQ(form.content->SelStart(), c.boxStart >= 0 ? c.boxStart : 0) << c.answer;
            EXPECT_EQ(form.content->SelLength(), c.boxStart >= 0 ? int(qstrlen(c.answer)) : 1)
                << c.answer;
        }
    }
    // Find only selects; it never edits the text.
    EXPECT_EQ(form.txt->text(), QStringLiteral("ann@x.org, Ann@y.org"));
    EXPECT_EQ(prompts.first(), QStringLiteral("FIND_WHAT|Corvimo|"));
    // A search that finds nothing shows no message.
    EXPECT_TRUE(boxes.isEmpty());
}

// A list has no text to edit, so every command returns false without a message. Only Find tells
// the user, with FIND_FOCUS, and it asks nothing.
TEST_F(EditCommandsTest, NoTextControlDoesNothingAndFindSaysWhere) {
    for (Command command : {Command::Undo, Command::Redo, Command::Cut, Command::Copy,
                            Command::Paste, Command::Delete, Command::SelectAll})
        EXPECT_FALSE(Run(command, form.lsv));
    EXPECT_TRUE(boxes.isEmpty());
    Run(Command::Find, form.lsv);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("FIND_FOCUS")});
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(editor.log.isEmpty());
}

TEST_F(EditCommandsTest, ClipboardCommandsAndDeleteOnTextControls) {
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Select all followed by Paste replaces the combo's whole edit text with the clipboard's text.
    form.cbb->setEditText(QStringLiteral("Mia <mia@x.org>"));
    Run(Command::SelectAll, form.cbb->lineEdit());
    EXPECT_EQ(form.cbb->lineEdit()->selectedText(), QStringLiteral("Mia <mia@x.org>"));
    Run(Command::Paste, form.cbb->lineEdit());
    EXPECT_EQ(form.cbb->currentText(), QStringLiteral("pasted"));

    form.subject->Text(QStringLiteral("Hello world"));
    // SetSel takes a start and an end: 5 to 11 covers " world", six characters.
    form.subject->SetSel(5, 11);
    Run(Command::Copy, form.subject->EditWidget());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(" world"));
    Run(Command::Cut, form.subject->EditWidget());
    EXPECT_EQ(form.subject->Text(), QStringLiteral("Hello"));
    Run(Command::SelectAll, form.subject->EditWidget());
    Run(Command::Delete, form.subject->EditWidget());
    EXPECT_TRUE(form.subject->Text().isEmpty());

    // A locked box keeps its text.
    form.content->Text(QStringLiteral("kept"));
    // A locked box keeps its text: Cut removes nothing and Paste adds nothing.
    form.content->Locked(true);
    form.content->SetSel(0, 4);
    Run(Command::Cut, form.content->EditWidget());
    Run(Command::Paste, form.content->EditWidget());
    EXPECT_EQ(form.content->Text(), QStringLiteral("kept"));
}

TEST_F(EditCommandsTest, InsertGoesToTheTargetsCaret) {
    form.txt->setText(QStringLiteral("a@x.org"));
    // With the caret at 0 and no selection, the text goes in front of the address.
    form.txt->setCursorPosition(0);
    EXPECT_TRUE(EditCommands::Insert(EditTarget::TextControl(form.txt), editor, "{Name}"));
    EXPECT_EQ(form.txt->text(), QStringLiteral("{Name}a@x.org"));

    form.content->Text(QStringLiteral("Dear X,"));
    // The selection 5 to 6 is the "X", and the inserted text replaces it.
    form.content->SetSel(5, 6);
    EXPECT_TRUE(EditCommands::Insert(EditTarget::TextControl(form.content->EditWidget()), editor,
                                     QStringLiteral("Eva")));
    EXPECT_EQ(form.content->Text(), QStringLiteral("Dear Eva,"));

    // On the rich body the insert is plain text, not markup: "<b>" arrives escaped, after the
    // fake's existing document.
    editor.document = QStringLiteral("<p>x</p>");
    EXPECT_TRUE(EditCommands::Insert({Kind::Rich, nullptr}, editor, QStringLiteral("<b>")));
    EXPECT_EQ(editor.document, QStringLiteral("<p>x</p>&lt;b&gt;"));

    // A list has no caret, so Insert reports that nothing was inserted.
    EXPECT_FALSE(EditCommands::Insert(EditTarget::TextControl(form.lsv), editor, "x"));
}

} // namespace
