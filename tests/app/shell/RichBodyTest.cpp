// The main window's rich body with a stand-in editor: formatting buttons, the colour palette,
// the switch between plain and rich, the Format menu and when the message counts as changed.
#include "ShellFixture.h"
#include "app/editor/HtmlCommand.h"
#include "app/editor/PlainTextHtml.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/sending/SendProcedure.h"
#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"
#include "tests/app/support/FakeHtmlEditor.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using Tavrel::frmPubMain;
using Testing::FakeHtmlEditor;
namespace Cmd = Tavrel::HtmlCommand;

namespace {

class RichBodyTest : public Testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The marker is set before the window exists, so the check in TearDown fails if anything
        // the window or a test does writes to the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("the user's marker"));
        main = std::make_unique<frmPubMain>(&tray, Testing::FakeEditors());
        main->show();
        // The cast holds only because Testing::FakeEditors() makes the main window's editor a
        // FakeHtmlEditor; the window owns it, so the pointer is valid until main is reset.
        editor = static_cast<FakeHtmlEditor*>(&main->Editor());
    }
    void TearDown() override {
        // Nothing here may use the clipboard as its own channel.
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's marker"));
        // The window is destroyed while the dialog and input box handlers are still set; they are
        // cleared next so that no test's answers reach the next test.
        main.reset();
        Platform::CommonDialogSeam::SetHandler({});
        Platform::InputBoxSeam::SetHandler({});
        ShellFixture::TearDown();
    }

    Tavrel::MainControls& Controls() { return main->Controls(); }
    // Looks up a menu item by the key the window's menus use and reports its check mark; several
    // tests use this to prove that the plain and rich items follow the body's mode.
    bool Checked(const char* item) { return main->Menus().Item(QLatin1String(item))->isChecked(); }

    // The rich body with a document, the flag cleared as after a load.
    void RichWith(const QString& html) {
        // The switch to rich happens before the document is set, because switching carries the
        // plain text into the editor and would overwrite a document set earlier.
        Controls().opt[8]->setChecked(true);
        editor->document = html;
        // Clearing the log and the changed flag afterwards means later assertions see only the
        // commands and edits the test itself causes.
        editor->log.clear();
        main->SetChanged(false);
    }

    void AnswerColour(const QColor& colour) {
        Platform::CommonDialogSeam::SetHandler([colour](const auto&) {
            Platform::CommonDialogSeam::Answer answer;
            // An invalid QColor, as in AnswerColour(QColor()), gives an unaccepted answer, which
            // is how the tests model a cancelled colour dialog.
            answer.accepted = colour.isValid();
            answer.color = colour;
            return answer;
        });
    }

    Testing::FakeTray tray;
    std::unique_ptr<frmPubMain> main;
    FakeHtmlEditor* editor = nullptr;
};

} // namespace

TEST_F(RichBodyTest, FormattingButtonsRunTheirCommandAndCloseThePalette) {
    // Each pair is a toolbar button index and the editor command that its click must send.
    const std::pair<int, int> buttons[] = {
        {6, Cmd::Bold},          {7, Cmd::Italic},        {8, Cmd::Underline},
        {14, Cmd::NumberedList}, {15, Cmd::BulletedList}, {16, Cmd::Outdent},
        {17, Cmd::Indent},       {18, Cmd::AlignLeft},    {19, Cmd::Centre},
        {20, Cmd::AlignRight},   {22, Cmd::Hyperlink},    {23, Cmd::Unlink},
        {24, Cmd::Picture}};
    RichWith(QStringLiteral("<p>word</p>"));
    for (const auto& [index, command] : buttons) {
        SCOPED_TRACE(index);
        // The palette is opened before every button, so the test can prove that each formatting
        // button closes it.
        Controls().sbt[9]->click();
        ASSERT_TRUE(Controls().fra[4]->isVisible());
        // The flag is cleared each round, so each button on its own must mark the message as
        // changed.
        main->SetChanged(false);
        Controls().sbt[index]->click();
        ASSERT_FALSE(editor->log.isEmpty());
        EXPECT_EQ(editor->log.last().Number, command);
        EXPECT_FALSE(Controls().fra[4]->isVisible());
        EXPECT_TRUE(main->pblnChanged());
    }
    // A refused command changes nothing and still closes the palette.
    editor->refused.insert(Cmd::Bold);
    // Bold is now refused by the fake editor, so the click must leave the flag clear while still
    // hiding the palette.
    Controls().sbt[9]->click();
    main->SetChanged(false);
    Controls().sbt[6]->click();
    EXPECT_FALSE(Controls().fra[4]->isVisible());
    EXPECT_FALSE(main->pblnChanged());
    // The menu items run the same buttons.
    main->Menus().Item("menoi")->trigger();
    // The indent and outdent menu items must send the same commands as buttons 17 and 16.
    EXPECT_EQ(editor->log.last().Number, Cmd::Indent);
    main->Menus().Item("menod")->trigger();
    EXPECT_EQ(editor->log.last().Number, Cmd::Outdent);
}

TEST_F(RichBodyTest, PaletteColoursItsTargetAndFollowsItsButton) {
    RichWith(QStringLiteral("<p>word</p>"));
    Tavrel::MainControls& c = Controls();
    c.sbt[9]->click();
    // The first position is kept, so the move after retargeting can be checked against it.
    const QPoint underText = c.fra[4]->pos();
    // The palette is placed from the button's right edge inside the toolbar frame and from the top
    // of the view tabs.
    EXPECT_EQ(underText.x(), c.fra[3]->x() + c.sbt[9]->x() + c.sbt[9]->width() - 18);
    EXPECT_EQ(underText.y(), c.sst->y() + 27);
    // The name beside a swatch gives that swatch's colour.
    QTest::mouseClick(c.lbl[16 + 9], Qt::LeftButton);
    EXPECT_EQ(editor->log.last().Number, Cmd::ForeColor);
    EXPECT_EQ(editor->log.last().Argument.toUInt(), 0x0000FFu); // red as 0x00BBGGRR
    EXPECT_FALSE(c.fra[4]->isVisible());

    // Reopening from the other button moves the palette and changes its target.
    c.sbt[9]->click();
    // A click on the second button while the palette is open moves the palette to the right and
    // switches its target from foreground to background.
    c.sbt[10]->click();
    EXPECT_GT(c.fra[4]->x(), underText.x());
    QTest::mouseClick(c.lbl[12], Qt::LeftButton);
    EXPECT_EQ(editor->log.last().Number, Cmd::BackColor);
    EXPECT_EQ(editor->log.last().Argument.toUInt(), 0xFF0000u); // blue

    // The colour dialog keeps the target; a cancelled dialog applies nothing.
    AnswerColour(QColor(0x12, 0x34, 0x56));
    // This button opens the colour dialog; the command is still BackColor because the target set
    // at 127 is kept. For (0x12, 0x34, 0x56), red becomes the low byte, giving 0x563412.
    c.sbt[11]->click();
    EXPECT_EQ(editor->log.last().Number, Cmd::BackColor);
    EXPECT_EQ(editor->log.last().Argument.toUInt(), 0x563412u);
    const qsizetype commands = editor->log.size();
    AnswerColour(QColor());
    // The palette is reopened first, so 143 shows that a cancelled dialog also closes it.
    c.sbt[10]->click();
    c.sbt[11]->click();
    EXPECT_EQ(editor->log.size(), commands);
    EXPECT_FALSE(c.fra[4]->isVisible());
}

TEST_F(RichBodyTest, SwitchToRichCarriesThePlainTextInTheDefaultFont) {
    Tavrel::MainControls& c = Controls();
    c.cbb[4]->addItems({"Arial", "Courier New"});
    c.cbb[4]->setCurrentText("Courier New");
    c.cbb[5]->addItems({"8", "10", "12", "14", "18", "24", "36"});
    c.cbb[5]->setCurrentText("10");
    // Both an empty body and a body of two lines are carried into rich.
    for (const char* plain : {"", "two\nlines"}) {
        SCOPED_TRACE(plain);
        c.opt[9]->setChecked(true);
        c.utbContent->Text(QString::fromUtf8(plain));
        // As HTML that shows the lines as typed; an empty body gets nothing.
        const QString carried = Tavrel::PlainTextHtml::FromText(c.utbContent->Text());
        editor->document = QStringLiteral("<p>old</p>");
        editor->log.clear();
        main->SetChanged(false);
        c.opt[8]->setChecked(true);
        EXPECT_EQ(editor->document, carried);
        EXPECT_TRUE(main->IsRichBody());
        EXPECT_TRUE(c.sst->isVisible() && c.fra[3]->isVisible());
        EXPECT_FALSE(c.utbContent->isVisible());
        EXPECT_TRUE(Checked("menor") && !Checked("menop"));
        EXPECT_TRUE(main->Menus().Item("menob")->isEnabled());
        // The last two commands give the default font. The size argument "2" for "10" is that
        // item's list index 1 plus one.
        ASSERT_GE(editor->log.size(), 3);
        const auto size = editor->log.last();
        EXPECT_EQ(size.Number, Cmd::FontSize);
        EXPECT_EQ(size.Argument.toString(), "2");
        EXPECT_EQ(editor->log[editor->log.size() - 2].Argument.toString(), "Courier New");
        // Queued signals are delivered before the flag is read, so a change signal caused by the
        // switch would be caught here.
        QApplication::processEvents();
        EXPECT_FALSE(main->pblnChanged());
    }
}

TEST_F(RichBodyTest, SwitchToPlainAsksFirstAndNoChangesNothing) {
    // Without Form_Load the window is not ready, and a switch to plain would not be asked about.
    main->Form_Load(); // ready: the user's own switch is asked about
    Tavrel::MainControls& c = Controls();
    RichWith(QStringLiteral("<p>kept <b>bold</b></p>"));
    // Index 2 is the preview view. The test checks that a refused switch leaves the view as it
    // was.
    c.sst->setCurrentIndex(2);
    boxes.clear();
    answer = Platform::MessageBoxSeam::Answer::No;
    // A single box keyed RICH_TO_PLAIN is shown, and a No answer keeps the mode, the menu checks,
    // the view and the document.
    main->Menus().Item("menop")->trigger();
    EXPECT_EQ(boxes, QStringList{"RICH_TO_PLAIN"});
    EXPECT_TRUE(main->IsRichBody());
    EXPECT_TRUE(Checked("menor") && !Checked("menop"));
    EXPECT_EQ(c.sst->currentIndex(), 2);
    EXPECT_EQ(editor->document, "<p>kept <b>bold</b></p>");
    EXPECT_TRUE(c.sst->isVisible());

    answer = Platform::MessageBoxSeam::Answer::Yes;
    // Checking the plain option directly goes through the same question. With Yes, the tags are
    // dropped and only the text is kept.
    c.opt[9]->setChecked(true);
    EXPECT_EQ(c.utbContent->Text(), "kept bold");
    EXPECT_FALSE(c.sst->isVisible());
    EXPECT_FALSE(c.fra[3]->isVisible());
    EXPECT_TRUE(c.utbContent->isVisible());
    EXPECT_TRUE(Checked("menop") && !Checked("menor"));
    // The Format menu item is disabled while the body is plain.
    EXPECT_FALSE(main->Menus().Item("menof")->isEnabled());
}

TEST_F(RichBodyTest, SourceEditsReachThePlainBodyAndRichShowsDesignAgain) {
    main->Form_Load();
    answer = Platform::MessageBoxSeam::Answer::Yes;
    Tavrel::MainControls& c = Controls();
    RichWith(QStringLiteral("<p>design</p>"));
    c.sst->setCurrentIndex(1);
    // The change to the source view finishes later, so the checks wait until the window reports
    // that it is no longer switching.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ViewSwitching(); }));
    EXPECT_FALSE(c.fra[3]->isVisible());
    EXPECT_FALSE(main->Menus().Item("menih")->isEnabled());
    // The user's edit: all selected and typed over.
    c.utbSource->SetSel(0, c.utbSource->Length());
    c.utbSource->SelText(QStringLiteral("<p>edited in source</p>"));
    c.opt[9]->setChecked(true);
    EXPECT_EQ(c.utbContent->Text(), "edited in source");
    // Going back to rich opens the design view again, with a document rebuilt from the plain text,
    // so the tags typed in the source view are gone.
    c.opt[8]->setChecked(true);
    EXPECT_EQ(c.sst->currentIndex(), 0);
    EXPECT_TRUE(c.fra[3]->isVisible());
    EXPECT_TRUE(main->Menus().Item("menih")->isEnabled());
    EXPECT_EQ(editor->document, "edited in source");
}

TEST_F(RichBodyTest, PreviewWritesTheEditorsDocumentToTheDataFolder) {
    RichWith(QStringLiteral("<p>shown</p>"));
    // Choosing the preview view writes the editor's document to a temporary file in the data
    // folder.
    Controls().sst->setCurrentIndex(2);
    // Written on another thread.
    const auto written = [] {
        // A missing file reads as empty, so the wait keeps polling. The byte-order mark is removed
        // before comparing.
        QFile preview(Mailcore::DataFolders::Paths().DataPath + "/temp.htm");
        return preview.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(preview.readAll()).remove(QChar(0xFEFF))
                   : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return written() == "<p>shown</p>"; }))
        << written().toStdString();
    // The formatting toolbar is hidden while the preview is shown.
    EXPECT_FALSE(Controls().fra[3]->isVisible());
}

TEST_F(RichBodyTest, UserEditsMarkTheMessageAndTheProgramsOwnDoNot) {
    RichWith(QStringLiteral("<p>text</p>"));
    // A click alone is not an edit and must leave the message unchanged.
    Q_EMIT editor->Clicked();
    EXPECT_FALSE(main->pblnChanged());

    // The first key press gives the body the default font, once per new message.
    const auto caret = editor->selection;
    Q_EMIT editor->KeyPressed();
    EXPECT_FALSE(main->pblnChanged());
    // The tag records that the default font has been given, which is why the second key press at
    // 256 sends no command.
    EXPECT_EQ(editor->Tag(), "NotNull");
    ASSERT_FALSE(editor->log.isEmpty());
    EXPECT_EQ(editor->log.last().Number, Cmd::FontSize);
    EXPECT_TRUE(editor->selection.Start == caret.Start && editor->selection.End == caret.End)
        << "the caret is put back, so typing replaces nothing";
    // Only the editor's own change signal marks the message, not the font command sent on the key
    // press.
    Q_EMIT editor->DocumentChanged(); // the key's own edit
    EXPECT_TRUE(main->pblnChanged());
    editor->log.clear();
    Q_EMIT editor->KeyPressed();
    EXPECT_TRUE(editor->log.isEmpty());

    // Views and the switch are the program's; background commands are the user's.
    main->SetChanged(false);
    // Going to source and back to design is the program's own doing and must not mark the message.
    Controls().sst->setCurrentIndex(1);
    Controls().sst->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_FALSE(main->pblnChanged());
    AnswerColour(QColor(0xAB, 0xCD, 0xEF));
    // A background colour from the dialog is written as a #RRGGBB attribute and counts as the
    // user's edit.
    main->Menus().Item("menobc")->trigger();
    EXPECT_EQ(editor->attributes.value("bgColor"), "#ABCDEF");
    EXPECT_TRUE(main->pblnChanged());
}

TEST_F(RichBodyTest, BackgroundPictureAndSound) {
    RichWith(QStringLiteral("<html><body><p>x</p></body></html>"));
    // The file offered depends on the dialog title, so one handler answers both the picture dialog
    // and the sound dialog.
    Platform::CommonDialogSeam::SetHandler([](const Platform::CommonDialogSeam::Request& r) {
        Platform::CommonDialogSeam::Answer answer;
        answer.accepted = true;
        answer.files = {r.title.contains("Sound") ? "/m/A&B/ring.wav" : "/m/A&B/back.gif"};
        return answer;
    });
    // The picture path is stored in the background attribute as given, with the ampersand
    // unescaped.
    main->Menus().Item("menobi")->trigger();
    EXPECT_EQ(editor->attributes.value("background"), "/m/A&B/back.gif");

    // Answers are taken from the end: 2.5 first, then "many", then 3.5, and last the empty answer
    // that cancels.
    QStringList answers{"", "3.5", "many", "2.5"};
    Platform::InputBoxSeam::SetHandler(
        [&](const QString&, const QString&, const QString&) { return answers.takeLast(); });
    main->SetChanged(false);
    main->Menus().Item("menobs")->trigger(); // 2.5
    // In the src attribute the ampersand is written as &amp;. A loop count of 2.5 becomes 2, and
    // 3.5 becomes 4 at 290, so halves are rounded to the even number.
    EXPECT_TRUE(editor->document.contains("<BGSOUND src=\"/m/A&amp;B/ring.wav\" loop=2>\r\n"));
    main->Menus().Item("menobs")->trigger(); // "many" is asked again: 3.5
    // A second sound replaces the first tag instead of adding another.
    EXPECT_EQ(editor->document.count("<BGSOUND"), 1);
    EXPECT_TRUE(editor->document.contains("<BGSOUND src=\"/m/A&amp;B/ring.wav\" loop=4>\r\n"));
    EXPECT_TRUE(main->pblnChanged());
    const QString before = editor->document;
    main->Menus().Item("menobs")->trigger(); // cancelled
    EXPECT_EQ(editor->document, before);
}

TEST_F(RichBodyTest, FontListsActOnTheSelection) {
    RichWith(QStringLiteral("<p>x</p>"));
    Tavrel::MainControls& c = Controls();
    c.cbb[4]->addItems({"Arial", "Georgia"});
    c.cbb[5]->addItems({"8", "10", "12", "14", "18", "24", "36"});
    c.cbb[4]->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal a user's choice would raise is
    // emitted by hand.
    Q_EMIT c.cbb[4]->activated(1);
    EXPECT_EQ(editor->log.last().Number, Cmd::FontName);
    EXPECT_EQ(editor->log.last().Argument.toString(), "Georgia");
    c.cbb[5]->setCurrentIndex(4);
    Q_EMIT c.cbb[5]->activated(4);
    EXPECT_EQ(editor->log.last().Number, Cmd::FontSize);
    EXPECT_EQ(editor->log.last().Option, Cmd::DontPrompt);
    // The size is passed without a prompt as the list index plus one: "18" is at index 4, giving
    // "5".
    EXPECT_EQ(editor->log.last().Argument.toString(), "5");
}

TEST_F(RichBodyTest, PriorityAndEncodingItems) {
    main->menosh_Click(0);
    // Choosing the second priority item clears the first, so only one priority stays checked.
    main->menosh_Click(1);
    EXPECT_FALSE(Checked("menosh(0)"));
    EXPECT_TRUE(Checked("menosh(1)"));
    EXPECT_FALSE(Checked("menosh(2)"));

    QMenu* encoding = main->Menus().Menu("menoe");
    QComboBox* box = Controls().cbb[2];
    box->addItems({"Western", "Unicode (UTF-8)"});
    for (const QString& caption : QStringList{"Western", "Unicode (UTF-8)"}) {
        // The added items follow an action already in the menu, so menu index 1 matches combo
        // index 0.
        QAction* item = encoding->addAction(caption);
        item->setCheckable(true);
    }
    encoding->actions().at(2)->trigger();
    EXPECT_EQ(box->currentText(), "Unicode (UTF-8)");
    EXPECT_TRUE(encoding->actions().at(2)->isChecked());
    // Changing the combo moves the check mark in the menu, so the two stay in step in both
    // directions.
    box->setCurrentIndex(0);
    EXPECT_TRUE(encoding->actions().at(1)->isChecked());
    EXPECT_FALSE(encoding->actions().at(2)->isChecked());
}

TEST_F(RichBodyTest, ButtonHintsLeaveTheSendingTextAlone) {
    QLabel* panel = main->Panel(1);
    Tavrel::MainControls& c = Controls();
    c.sbt[6]->setToolTip(QStringLiteral("Bold"));
    // A tooltip is shown in the status panel, a blank tip restores " Ready.", and the sending
    // status is never overwritten by a hint.
    const struct {
        const char* before;
        QString tip;
        const char* after;
    } cases[] = {
        {" Ready.", "Bold", " Bold"},
        {" Bold", "  ", " Ready."},
        {Mailcore::SendProcedure::SendingStatus, "Bold", Mailcore::SendProcedure::SendingStatus},
    };
    for (const auto& test : cases) {
        panel->setText(QLatin1String(test.before));
        c.sbt[6]->setToolTip(test.tip);
        QTest::mouseMove(c.sbt[6]);
        QEvent enter(QEvent::Enter);
        // The Enter event is sent directly, because that event is what makes the button show its
        // hint.
        QApplication::sendEvent(c.sbt[6], &enter);
        EXPECT_EQ(panel->text(), QLatin1String(test.after));
    }
    panel->setText(QStringLiteral(" Ready."));
    // Moving the mouse over the editor shows its own text in the panel.
    Q_EMIT editor->MouseMoved();
    EXPECT_EQ(panel->text(), " Email content.");
}
