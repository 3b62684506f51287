// The main window's Edit and Insert menus, macro items and text-box handlers, driven as a user
// drives them: focus in a box, a command from the menu, boxes and dialogs answered by seams.
#include "../support/FakeHtmlEditor.h"
#include "tips/KeyTipsFile.h"

#include "app/editor/HtmlCommand.h"
#include "app/settings/frmPubOptions.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/widgets/MacroMenu.h"
#include "mailcore/widgets/SignatureListApplier.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using Platform::MessageBoxSeam;
using Tavrel::frmPubMain;
using Tavrel::frmPubOptions;

namespace {

// Put on the clipboard before each window is built; ClipboardUntouched compares against it, so a
// test can show that an insert or command never went through copy and paste.
constexpr auto Sentinel = "the user's own clipboard";

// Each test gets a shown, active main window whose prompts all go to recorded handlers. A message
// box appends its text to boxes and returns answer. An input box returns findAnswer. A file dialog
// records its request and returns file.
class MainWindowEditTest : public ::testing::Test {
protected:
    // The data folders, options, tips and all three handlers are in place before the window is
    // constructed, so anything the constructor reads or asks already lands here.
    void SetUp() override {
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        Mailcore::Options::Shared().LoadAtStartup();
        // The tests expect box texts such as FIND_FOCUS and CLEAR_RECIP, which is how those keys
        // come through the tips file written into the temporary dir.
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(dir.path()));
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                return answer;
            });
        Platform::InputBoxSeam::SetHandler(
            [this](const QString&, const QString&, const QString&) { return findAnswer; });
        Platform::CommonDialogSeam::SetHandler(
            [this](const Platform::CommonDialogSeam::Request& request) {
                requests << request;
                Platform::CommonDialogSeam::Answer chosen;
                // An empty file means the dialog was cancelled; that is how the cancel step in
                // TextFromFileArrivesExactlyAndLeavesTheClipboard sets it up. files still holds
                // one empty string then, so only accepted tells the window whether to read it.
                chosen.accepted = !file.isEmpty();
                chosen.files = QStringList{file};
                return chosen;
            });
        // Set before the window exists, so anything the window might put on the clipboard would
        // replace this text and fail ClipboardUntouched.
        QGuiApplication::clipboard()->setText(QLatin1String(Sentinel));
        main = std::make_unique<frmPubMain>(nullptr, Testing::FakeEditors());
        main->show();
        main->activateWindow();
        // Focus, key clicks and the window's notion of the last editing area depend on the window
        // being active; a test would be meaningless without it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    // The window goes first, while the handlers still point at this fixture. The handlers are then
    // emptied so no later test calls lambdas that captured this destroyed object.
    void TearDown() override {
        main.reset();
        MessageBoxSeam::SetHandler({});
        Platform::InputBoxSeam::SetHandler({});
        Platform::CommonDialogSeam::SetHandler({});
        // This is a static shared by all tests; ChangesCountUnlessTheOptionsDialogIsClosing sets
        // it, so it is put back here even if that test stops early.
        frmPubOptions::pblnClose = false;
    }

    Tavrel::MainControls& c() { return main->Controls(); }
    Testing::FakeHtmlEditor& Editor() {
        // The static_cast holds because SetUp builds the window with Testing::FakeEditors(), so
        // Editor() is a FakeHtmlEditor whose document and log the tests read directly.
        return static_cast<Testing::FakeHtmlEditor&>(main->Editor());
    }
    // Switches the body format and empties both bodies, so a test sees only its own inserts.
    void Rich(bool rich) {
        // opt[8] switches to rich and opt[9] to plain. answer is Yes only for the duration of the
        // switch, so any question it raises is accepted. The test's own answer is then restored,
        // and the recorded box is dropped.
        const auto before = answer;
        answer = MessageBoxSeam::Answer::Yes;
        c().opt[rich ? 8 : 9]->setChecked(true);
        answer = before;
        boxes.clear();
        Editor().document.clear();
        c().utbContent->Text(QString());
    }
    void Focus(QWidget* control) {
        // processEvents lets the focus change be delivered before the next command, so the window
        // has already taken this box as its editing area.
        control->setFocus();
        QApplication::processEvents();
    }
    // EXPECT rather than ASSERT, because ASSERT_* can only be used in functions returning void.
    // The path is returned even when the open fails, and the later comparison then shows the
    // failure.
    QString Write(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // Signatures with their own texts, in order, loaded into Insert > Signature.
    void SeedSignatures(const QByteArray& listLines,
                        const QList<std::pair<QString, QByteArray>>& own) {
        // The list file is written as given. Each own text is written to sign_<name>.dll in the
        // signatures folder with a UTF-8 byte-order mark in front. The menu is then rebuilt, so
        // items keep list order from menissa(1), after the hidden placeholder at 0.
        const auto& paths = Mailcore::DataFolders::Paths();
        QFile list(paths.psSignsFile);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(listLines);
        list.close();
        for (const auto& [name, text] : own) {
            QFile file(paths.psSignsPath + "/sign_" + name + ".dll");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\xEF\xBB\xBF") + text);
        }
        // LoadSignatureList rebuilds the "menis" menu using "menissa(0)" as its template item.
        Mailcore::SignatureListApplier::LoadSignatureList(
            nullptr, main->Menus().Menu(QStringLiteral("menis")),
            main->Menus().Item(QStringLiteral("menissa(0)")), {});
    }
    bool ClipboardUntouched() const {
        return QGuiApplication::clipboard()->text() == QLatin1String(Sentinel);
    }

    QTemporaryDir dir;
    std::unique_ptr<frmPubMain> main;
    QStringList boxes;
    MessageBoxSeam::Answer answer = MessageBoxSeam::Answer::No;
    QString findAnswer;
    QString file;
    QList<Platform::CommonDialogSeam::Request> requests;
};

TEST_F(MainWindowEditTest, EditCommandsFollowTheLastEditingArea) {
    // Both bodies are emptied, so the later document check sees only the signature.
    Rich(true);
    Focus(c().utbSubject);
    c().utbSubject->SelText(QStringLiteral("Offer"));
    // The subject edit itself set the changed flag; it is cleared so pblnChanged later shows that
    // the editor's Undo alone marks the message changed.
    main->SetChanged(false);

    // Insert > Signature makes the rich body the editing area: Undo goes to the editor and
    // counts as an edit of the message.
    SeedSignatures("Sign\t\r\n", {{"Sign", "Regards"}});
    // Item 1 is "Sign", the first line of the list; its own file holds "Regards".
    main->menissa_Click(1);
    EXPECT_EQ(Editor().document, QStringLiteral("Regards"));
    main->meneu_Click();
    ASSERT_FALSE(Editor().log.isEmpty());
    // Undo is sent to the editor as an HtmlCommand, not applied to the subject, which the next
    // check confirms is unchanged.
    EXPECT_EQ(Editor().log.last().Number, Tavrel::HtmlCommand::Undo);
    EXPECT_TRUE(main->pblnChanged());
    EXPECT_EQ(c().utbSubject->Text(), QStringLiteral("Offer"));

    // Back in the subject, Undo and Redo act there; a second Redo keeps the text.
    Editor().log.clear();
    // Focus passes through a recipient box and back, so the subject becomes the last editing area
    // again after the signature made it the rich body.
    Focus(c().txt[0]);
    Focus(c().utbSubject);
    // One Undo removes the single "Offer" insert. Of the two Redos, the first restores it and the
    // second has nothing left to redo, so the text stays "Offer".
    main->meneu_Click();
    EXPECT_TRUE(c().utbSubject->Text().isEmpty());
    main->mener_Click();
    main->mener_Click();
    EXPECT_EQ(c().utbSubject->Text(), QStringLiteral("Offer"));
    EXPECT_TRUE(Editor().log.isEmpty());

    // Find in the subject; then with the attachment list focused Find says where to click.
    findAnswer = QStringLiteral("fer");
    main->menef_Click();
    EXPECT_EQ(c().utbSubject->SelStart(), 2);
    EXPECT_EQ(c().utbSubject->SelLength(), 3);
    Focus(c().lsv0);
    // The attachment list cannot be searched, so Find only raises the one box, and nothing reaches
    // the clipboard.
    main->menef_Click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("FIND_FOCUS")});
    EXPECT_TRUE(ClipboardUntouched());
}

TEST_F(MainWindowEditTest, OneKeyPressRunsItsCommandOnce) {
    // The spies count triggers of the Undo and Redo menu actions. Ctrl+Z and Ctrl+Y must be
    // handled by the focused box alone; if the shortcut also fired the action, the command would
    // run twice, and the count would not be zero.
    QSignalSpy undo(main->Menus().Item(QStringLiteral("meneu")), &QAction::triggered);
    QSignalSpy redo(main->Menus().Item(QStringLiteral("mener")), &QAction::triggered);
    Focus(c().txt[0]);
    QTest::keyClicks(c().txt[0], QStringLiteral("ann@x.org"));
    QTest::keyClick(c().txt[0], Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(c().txt[0]->text().isEmpty());
    QTest::keyClick(c().txt[0], Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(c().txt[0]->text(), QStringLiteral("ann@x.org"));

    Focus(c().utbSubject);
    // Keys go to the inner edit widget of the UniText box, the one that actually has focus after
    // Focus.
    QWidget* subject = c().utbSubject->EditWidget();
    QTest::keyClicks(subject, QStringLiteral("Hello"));
    QTest::keyClick(subject, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(c().utbSubject->Text().isEmpty());
    QTest::keyClick(subject, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(c().utbSubject->Text(), QStringLiteral("Hello"));
    EXPECT_EQ(undo.count() + redo.count(), 0);
}

TEST_F(MainWindowEditTest, TextFromFileArrivesExactlyAndLeavesTheClipboard) {
    // Plain body: at the caret of the focused box, by the file's encoding.
    Focus(c().utbSubject);
    // The BOM file must be decoded as UTF-8 and arrive as "Café naïve", with the mark dropped and
    // the text placed at the subject's caret.
    file = Write("bom.txt", "\xEF\xBB\xBF"
                            "Caf\xC3\xA9 na\xC3\xAFve");
    main->menit_Click();
    EXPECT_EQ(c().utbSubject->Text(), QStringLiteral("Café naïve"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, QStringLiteral("Insert Text from File"));
    // A plain body offers two name filters; in the rich body, checked later, the same dialog
    // offers three.
    EXPECT_EQ(requests[0].nameFilters.size(), 2);

    Focus(c().utbContent);
    // A file without a BOM is read by its encoding, and its CR LF line break is kept as is in the
    // plain body.
    file = Write("cp1252.txt", "Gr\xFC\xDF"
                               "e\r\n\x80 5");
    main->menit_Click();
    EXPECT_EQ(c().utbContent->Text(), QStringLiteral("Grüße\r\n€ 5"));

    // Rich body: the text goes into the editor as HTML, and the message counts as changed.
    Rich(true);
    main->SetChanged(false);
    Editor().document = QStringLiteral("<p>x</p>");
    file = Write("lines.txt", "one\r\ntwo <b>three</b>");
    main->menit_Click();
    // In the rich body the file text is appended after the existing document without escaping, so
    // "<b>three</b>" stays markup and the line break stays raw.
    EXPECT_EQ(Editor().document, QStringLiteral("<p>x</p>one\r\ntwo <b>three</b>"));
    EXPECT_EQ(requests.last().nameFilters.size(), 3);
    EXPECT_TRUE(main->pblnChanged());

    // menil is expected to leave "<HR>" at the end of the document.
    main->menil_Click();
    EXPECT_TRUE(Editor().document.endsWith(QStringLiteral("<HR>")));

    // Cancelled: nothing changes.
    file.clear();
    const QString before = Editor().document;
    main->menit_Click();
    EXPECT_EQ(Editor().document, before);
    EXPECT_TRUE(ClipboardUntouched());
}

TEST_F(MainWindowEditTest, SignatureGoesIntoTheBodyOfEitherFormat) {
    // The default signature is written to the options file and reloaded before the menu is built,
    // so its item gets the " (default)" suffix.
    const auto& paths = Mailcore::DataFolders::Paths();
    Platform::IniFile::Write(paths.psOptionsFile, QStringLiteral("Signature"),
                             QStringLiteral("Default"), QStringLiteral("Card"));
    Mailcore::Options::Shared().LoadOptions();
    const QString page = Write("card.htm", "<p>Card <b>bold</b></p>");
    // "Card" links to a page file by path; "Short" and "Long" have their own text files. The list
    // order gives menissa(1) Short, (2) Card and (3) Long.
    SeedSignatures(("Short\t\r\nCard\t" + page + "\r\nLong\t\r\n").toUtf8(),
                   {{"Short", "-- \r\nAnna"}, {"Long", "Long text"}});
    QMenu* menu = main->Menus().Menu(QStringLiteral("menis"));
    ASSERT_EQ(menu->actions().size(), 4); // the hidden placeholder and three signatures
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Card (default)"));

    // Plain body: into the body box, a linked page as its text.
    Focus(c().txt[0]);
    main->menissa_Click(0); // the placeholder inserts nothing
    main->menissa_Click(1);
    main->menissa_Click(2);
    // Although a recipient box is focused, both inserts go to the plain body. The linked page
    // arrives with its tags dropped, so "<p>Card <b>bold</b></p>" becomes "Card bold", directly
    // after Short's text.
    EXPECT_EQ(c().utbContent->Text(), QStringLiteral("-- \r\nAnnaCard bold"));
    EXPECT_TRUE(c().txt[0]->text().isEmpty());

    // Rich body: the Design view, the page as HTML, a text as text.
    Rich(true);
    // Starts from another view; inserting a signature must bring the rich body back to index 0,
    // the Design view.
    c().sst->setCurrentIndex(2);
    Editor().document.clear();
    main->SetChanged(false);
    main->menissa_Click(2);
    main->menissa_Click(3);
    EXPECT_EQ(c().sst->currentIndex(), 0);
    // The page goes in as HTML, unchanged; Long's own text follows as text.
    EXPECT_EQ(Editor().document, QStringLiteral("<p>Card <b>bold</b></p>Long text"));
    EXPECT_TRUE(main->pblnChanged());
    EXPECT_TRUE(ClipboardUntouched());
}

TEST_F(MainWindowEditTest, MacroGoesToTheSignatureBoxSubjectOrBody) {
    // The macro entries come from LoadMacroMenu. The test needs no particular macro, only the
    // first entry's text, which it expects inserted verbatim.
    const auto entries = Mailcore::MacroMenu::LoadMacroMenu(
        main->menim(), main->Menus().Item(QStringLiteral("menimsa(0)")));
    ASSERT_FALSE(entries.isEmpty());
    const QString name = entries[0]->text();
    Focus(c().txt[0]);

    // The options dialog open on a text signature: its box, once.
    SeedSignatures("One\t\r\n", {});
    {
        // Scoped so the options dialog is destroyed before the main window's boxes are checked.
        frmPubOptions options(*main);
        options.show();
        options.sst()->setCurrentIndex(frmPubOptions::SignTab);
        // Clicking row 0 of list 1 on the signature tab opens signature "One" in utbSign.
        options.lsv_ItemClick(1, options.lsv(1)->topLevelItem(0));
        options.utbSign()->SelText(QStringLiteral("Regards"));
        // The caret goes back to 0, so the macro lands in front of "Regards" and the result is
        // name + "Regards".
        options.utbSign()->SetSel(0, 0);
        entries[0]->trigger(); // the menu's own entry, as a click chooses it
        EXPECT_EQ(options.utbSign()->Text(), name + QStringLiteral("Regards"));
    }
    EXPECT_TRUE(c().utbSubject->Text().isEmpty());
    EXPECT_TRUE(c().utbContent->Text().isEmpty());

    // The focused subject comes before the body, rich or plain.
    Rich(true);
    Focus(c().utbSubject);
    main->menimsa_Click(1);
    EXPECT_EQ(c().utbSubject->Text(), name);

    // A recipient box focused: the body.
    Focus(c().txt[0]);
    main->menimsa_Click(1);
    // In the rich editor the macro text is HTML-escaped, while the plain body below receives it
    // unescaped.
    EXPECT_EQ(Editor().document, name.toHtmlEscaped());
    Rich(false);
    Focus(c().txt[0]);
    main->menimsa_Click(1);
    EXPECT_EQ(c().utbContent->Text(), name);
    EXPECT_TRUE(c().txt[0]->text().isEmpty());

    // The rich body in its Source view: the source text, which the next view switch reads.
    Rich(true);
    c().sst->setCurrentIndex(1);
    // Switching views finishes asynchronously; waiting for ViewSwitching to end makes sure the
    // source box holds the editor's text before it is edited.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ViewSwitching(); }));
    Focus(c().txt[0]);
    c().utbSource->Text(QStringLiteral("<p></p>"));
    // The caret goes after "<p>", so the macro sits between the tags, as withName spells out.
    c().utbSource->SetSel(3, 3);
    main->menimsa_Click(1);
    const QString withName = QStringLiteral("<p>") + name + QStringLiteral("</p>");
    EXPECT_EQ(c().utbSource->Text(), withName);
    c().sst->setCurrentIndex(0); // the source box is read on another thread
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->ViewSwitching(); }));
    EXPECT_EQ(Editor().document, withName);
    EXPECT_TRUE(ClipboardUntouched());
}

TEST_F(MainWindowEditTest, ChangesCountUnlessTheOptionsDialogIsClosing) {
    // Each of the three boxes is checked once with the static flag set, and once with it clear.
    for (Lumitext::UniText* box : {c().utbSubject, c().utbContent, c().utbSource}) {
        main->SetChanged(false);
        frmPubOptions::pblnClose = true;
        // While frmPubOptions::pblnClose is true, an edit must not mark the message changed; once
        // it is false, the same kind of edit does.
        box->SelText(QStringLiteral("x"));
        EXPECT_FALSE(main->pblnChanged()) << box->objectName().toStdString();
        frmPubOptions::pblnClose = false;
        box->SelText(QStringLiteral("y"));
        EXPECT_TRUE(main->pblnChanged()) << box->objectName().toStdString();
    }
}

TEST_F(MainWindowEditTest, PointerOverABoxShowsItsToolTip) {
    QLabel* panel = main->Panel(1);
    // The signal's arguments are passed as named variables; the coordinates 1,1 only need to be
    // inside the box.
    const auto move = [](Lumitext::UniText* box) {
        int button = 0;
        float x = 1, y = 1;
        Q_EMIT box->MouseMove(button, 0, x, y);
    };
    c().utbSubject->setToolTip(QStringLiteral("The subject"));
    c().utbContent->setToolTip(QStringLiteral("  "));
    move(c().utbSubject);
    // Panel 1 shows the hovered box's tool tip with a leading space. A tip of only spaces counts
    // as none and gives " Ready." instead.
    EXPECT_EQ(panel->text(), QStringLiteral(" The subject"));
    move(c().utbContent);
    EXPECT_EQ(panel->text(), QStringLiteral(" Ready."));
    const QString sending =
        QStringLiteral(" Sending email, please click here to display the progress...");
    // A sending message already on the panel is not replaced by hovering.
    panel->setText(sending);
    move(c().utbSubject);
    EXPECT_EQ(panel->text(), sending);
}

TEST_F(MainWindowEditTest, ClearRecipientsOnlyOnYes) {
    for (int i = 0; i < 3; ++i)
        c().txt[i]->setText(QStringLiteral("r%1@x.org").arg(i));
    // Neither No nor Cancel clears anything; each of these two clicks still raises the question,
    // as does the Yes below, giving three CLEAR_RECIP boxes.
    for (auto reply : {MessageBoxSeam::Answer::No, MessageBoxSeam::Answer::Cancel}) {
        answer = reply;
        main->menel_Click();
        EXPECT_EQ(c().txt[2]->text(), QStringLiteral("r2@x.org"));
    }
    answer = MessageBoxSeam::Answer::Yes;
    main->menel_Click();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(c().txt[i]->text().isEmpty());
    // After clearing, focus goes to the first recipient box.
    EXPECT_EQ(main->focusWidget(), c().txt[0]);
    EXPECT_EQ(boxes, QStringList(3, QStringLiteral("CLEAR_RECIP")));
}

} // namespace
