// The main window's message fields driven as a user would: compose, save, reopen, print.
#include "app/DialogRegistry.h"
#include "app/editor/MessagePrinter.h"
#include "app/shell/MainControls.h"
#include "app/shell/MainMenus.h"
#include "app/shell/frmPubMain.h"
#include "app/templates/frmPubTemplates.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/TemplateReader.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"
#include "tests/support/FileObstacles.h"
#include "tips/KeyTipsFile.h"
#include "unitext/UniText.h"

#include "../support/FakeHtmlEditor.h"
#include "../support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

using Answer = Testing::ScriptedPrompter::Answer;
using Tavrel::frmPubMain;

// CORVIMO_TEST_DATA_DIR is a build-time macro; the expected saved files sit in its message folder.
const QString Fixtures = QStringLiteral(CORVIMO_TEST_DATA_DIR "/message");
// A tab-separated account line with empty user and password fields, display name "Mail Desk", and
// the address that the new-message checks expect.
const QString Account = "smtp.example.org\t25\t0\t0\t\t\tMail Desk\tdesk@example.org\t\t\t/SAEND";

QByteArray Read(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void Write(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    // Truncate so rewriting a longer file leaves none of its old bytes behind.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The user data root is deleted first, so each test starts from an empty data folder
        // rather than the files an earlier test left.
        QDir(Mailcore::DataFolders::UserRoot()).removeRecursively();
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(tips.path()));
        const auto& paths = Mailcore::DataFolders::Paths();
        // One account, one custom sender and one own-text signature. The options then make that
        // account, that signature and automatic adding the defaults, before Form_Load reads them.
        Write(paths.psSMTPFile, (Account + "\r\n").toUtf8());
        Write(paths.psSendersFile, "Custom Desk\tcustom@example.org\tremark\r\n");
        Write(paths.psSignsPath + "/sign_Short.dll", "\xEF\xBB\xBF-- \r\nAnn");
        Write(paths.psSignsFile, "Short\r\n");
        SetOption("SMTP Account", "Default", Account);
        SetOption("Signature", "Default", "Short");
        SetOption("Signature", "AutoAdd", "True");
        main = std::make_unique<frmPubMain>(nullptr, Testing::FakeEditors());
        // The window is loaded but not shown; tests that send keys or open dialogs show and
        // activate it themselves.
        main->Form_Load();
    }
    // The printer source is global, so a test that replaced it must not leave it set for the next.
    void TearDown() override { Tavrel::MessagePrinter::SetPrinterSource({}); }

    void SetOption(const QString& section, const QString& key, const QString& value) {
        Platform::IniFile::Write(Mailcore::DataFolders::Paths().psOptionsFile, section, key, value);
        // The options are reloaded after every write, so the shared Options object sees the value
        // before the window reads it.
        Mailcore::Options::Shared().LoadOptions();
    }
    Tavrel::MainControls& C() { return main->Controls(); }
    QAction* Item(const QString& key) { return main->Menus().Item(key); }
    Testing::FakeHtmlEditor& Editor() {
        return static_cast<Testing::FakeHtmlEditor&>(main->Editor());
    }
    QString Templates() const { return Mailcore::DataFolders::Paths().psTemplatesPath; }
    // The fixture with the test's data folder in its paths.
    QByteArray Fixture(const QString& name) const {
        // The fixture files hold @DATA@ where the saved files hold the data folder's absolute
        // path, as attachment paths do, so both compare byte for byte.
        return Read(Fixtures + u'/' + name)
            .replace("@DATA@", Mailcore::DataFolders::Paths().DataFolder.toUtf8());
    }
    void AddAttachment(const QString& path, const QString& caption) {
        auto* item = new QListWidgetItem(caption, C().lsv0);
        // The path goes in UserRole, while the caption is the shown text; the reopen check later
        // reads the caption back from the list.
        item->setData(Qt::UserRole, path);
    }

    QTemporaryDir tips;
    Testing::ScriptedPrompter prompter;
    std::unique_ptr<frmPubMain> main;
};

TEST_F(MessageWindowTest, ANewMessageStartsFromTheDefaultsAndTheSignature) {
    EXPECT_EQ(main->windowTitle(), "Corvimo - New Message");
    EXPECT_FALSE(main->pblnChanged());
    // A new message shows the default account's address and its display name in both sender boxes,
    // with cbb[0] disabled until a custom sender is chosen.
    EXPECT_EQ(C().cbb[6]->currentText(), "desk@example.org");
    EXPECT_EQ(C().cbb[0]->currentText(), "Mail Desk <desk@example.org>");
    EXPECT_EQ(C().cbb[1]->currentText(), "Mail Desk <desk@example.org>");
    EXPECT_FALSE(C().cbb[0]->isEnabled());
    EXPECT_EQ(C().cbb[2]->currentText(), "Unicode (UTF-8)");
    // The body is two empty lines above the automatically added signature.
    EXPECT_EQ(C().utbContent->Text(), "\r\n\r\n-- \r\nAnn");
    EXPECT_TRUE(Item("menosh(1)")->isChecked());
    EXPECT_TRUE(prompter.Take().isEmpty());

    // File > New: what the user types first stands on a line of its own, off the "-- " line.
    main->menfn_Click();
    C().utbContent->setFocus();
    QTest::keyClicks(C().utbContent->EditWidget(), "HELLO");
    // After File > New the caret is at the very start, so typing goes on the first of the empty
    // lines, and the signature stays two lines below.
    EXPECT_EQ(C().utbContent->Text().toStdString(), "HELLO\r\n\r\n-- \r\nAnn");

    // Choosing opt[1] enables cbb[0] with the first custom sender from the senders file, and
    // counts as a change.
    C().opt[1]->setChecked(true);
    EXPECT_TRUE(C().cbb[0]->isEnabled());
    EXPECT_EQ(C().cbb[0]->currentText(), "Custom Desk <custom@example.org>");
    EXPECT_TRUE(main->pblnChanged());
    C().opt[5]->setChecked(true);
    EXPECT_TRUE(C().dtp[0]->isEnabled());
    // opt[5] enables the date picker, which starts at today.
    EXPECT_EQ(static_cast<QDateEdit*>(C().dtp[0])->date(), QDate::currentDate());
}

TEST_F(MessageWindowTest, AComposedMessageIsSavedAsTheFixtureFilesAndReopensAlike) {
    const QString data = Mailcore::DataFolders::Paths().DataFolder;
    // 1536 bytes, captioned "2 KB" by the test; the folder attachment beside it is captioned "0
    // KB".
    Write(data + "/report.txt", QByteArray(1536, 'r'));
    QDir().mkpath(data + "/folder");
    Write(data + "/folder/inside.txt", "inside");

    C().opt[1]->setChecked(true);
    C().txt[0]->setText("ann@example.org, Bob <bob@example.org>");
    C().txt[1]->setText("cc@example.org, ann@example.org");
    C().utbSubject->Text(QStringLiteral("Grüße – 中文"));
    // The new text is put in front of the existing body, so "Hello," ends up on the first empty
    // line above the signature.
    C().utbContent->Text("Hello," + C().utbContent->Text()); // typed on the line above it
    AddAttachment(data + "/report.txt", "report.txt (2 KB)");
    AddAttachment(data + "/folder", "folder (0 KB)");
    C().opt[5]->setChecked(true);
    static_cast<QDateEdit*>(C().dtp[0])->setDate(QDate(2025, 3, 5));
    static_cast<QTimeEdit*>(C().dtp[1])->setTime(QTime(14, 7, 9));
    Item("menosh(2)")->setChecked(true);
    main->SetChanged(true);

    // ':' and '?' are removed from the typed name, so "Test: A?" is saved as "Test A". The prompt
    // offers the subject as the name.
    prompter.typed = {"Test: A?"};
    Item("menfa")->trigger();
    EXPECT_EQ(prompter.Take(), QStringList({QStringLiteral("Input: INPUT_NAME [Grüße – 中文]")}));
    EXPECT_EQ(main->windowTitle(), "Corvimo - Edit \"Test A\"");
    EXPECT_FALSE(main->pblnChanged());
    for (const QString& file : {"templates.dll", "content_Test A.dll"})
        EXPECT_EQ(Read(Templates() + u'/' + file), Fixture(file)) << qPrintable(file);
    // The head is the fixture's plus the template's new identity.
    QString head = QString::fromUtf8(Read(Templates() + u"/head_Test A.dll"));
    // The head gains one "Id=" line holding 36 hex digits and dashes. It is counted once, then cut
    // out, so the rest can match the fixture exactly.
    const QRegularExpression id(QStringLiteral("^Id=[0-9a-f-]{36}\\r\\n"),
                                QRegularExpression::MultilineOption);
    EXPECT_EQ(head.count(id), 1) << qPrintable(head);
    EXPECT_EQ(head.remove(id).toUtf8(), Fixture("head_Test A.dll"));
    EXPECT_EQ(Read(Mailcore::DataFolders::Paths().psPromptsFile), Fixture("prompts.dll"));

    // The file on disk is read back and compared field by field with what the window holds, and
    // with the values set above.
    const Mailcore::TemplateData saved = Mailcore::TemplateReader(Templates()).Read("Test A");
    const Mailcore::TemplateData shown = main->Message().Template().value();
    EXPECT_EQ(saved.Sender, "Custom Desk <custom@example.org>");
    EXPECT_EQ(saved.Subject, shown.Subject);
    EXPECT_EQ(saved.AttachmentPaths, shown.AttachmentPaths);
    EXPECT_EQ(saved.Content, shown.Content);
    EXPECT_EQ(saved.MsgPriority, Mailcore::TemplateData::Priority::Low);
    EXPECT_EQ(saved.DateValue, QDate(2025, 3, 5));
    EXPECT_EQ(saved.TimeValue, QTime(14, 7, 9));
    EXPECT_EQ(saved.Encoding, "utf-8");

    main->menfn_Click();
    EXPECT_TRUE(C().txt[0]->text().isEmpty());
    EXPECT_EQ(C().lsv0->count(), 0);
    // The lower-case name still finds the saved template "Test A".
    ASSERT_TRUE(main->LoadTemplate("test a"));
    main->SetTitle("Corvimo - Edit \"Test A\"");
    main->SetChanged(false);
    const Mailcore::TemplateData reopened = main->Message().Template().value();
    EXPECT_EQ(reopened.Sender, shown.Sender);
    EXPECT_FALSE(reopened.ActualSender);
    EXPECT_EQ(reopened.To, shown.To);
    EXPECT_EQ(reopened.CC, shown.CC);
    EXPECT_EQ(reopened.Subject, shown.Subject);
    EXPECT_EQ(reopened.AttachmentPaths, shown.AttachmentPaths);
    EXPECT_EQ(C().lsv0->item(0)->text(), "report.txt (2 KB)");
    EXPECT_EQ(reopened.DateValue, shown.DateValue);
    EXPECT_EQ(reopened.TimeValue, shown.TimeValue);
    EXPECT_EQ(reopened.Content, shown.Content);
    EXPECT_EQ(reopened.MsgPriority, shown.MsgPriority);

    // Saving again under the open template's own name asks only for the name, and leaves a list of
    // one line.
    prompter.typed = {"Test A"};
    Item("menfa")->trigger();
    EXPECT_EQ(prompter.Take(), QStringList({"Input: INPUT_NAME [Test A]"}));
    EXPECT_EQ(Read(Templates() + "/templates.dll"), "Test A\r\n");
}

TEST_F(MessageWindowTest, TheSaveQuestionComesOnlyForAChangedMessageAndCancelKeepsIt) {
    // A body of spaces counts as empty, so even a changed message is replaced without a question.
    C().utbContent->Text("   ");
    main->SetChanged(true);
    main->menfn_Click(); // changed, but nothing in it
    EXPECT_TRUE(prompter.Take().isEmpty());

    // With "\r\n\t" in the body, the save question is asked, and Cancel leaves both the body and
    // the changed flag as they were.
    C().utbContent->Text("\r\n\t");
    main->SetChanged(true);
    prompter.boxAnswers = {Answer::Cancel};
    main->menfn_Click();
    EXPECT_EQ(prompter.Take(), QStringList({"YesNoCancel: SAVE_MAIL_PROMPT"}));
    EXPECT_EQ(C().utbContent->Text(), "\r\n\t");
    EXPECT_TRUE(main->pblnChanged());

    C().txt[0]->setText("ann@example.org");
    prompter.boxAnswers = {Answer::Yes, Answer::No};
    // Yes asks for a name, offered as "New Template" since the subject is empty. No name comes
    // back, so the question is repeated, and No discards the message.
    main->menfn_Click(); // Yes, no name typed: asked again; No goes on
    EXPECT_EQ(prompter.Take(),
              QStringList({"YesNoCancel: SAVE_MAIL_PROMPT", "Input: INPUT_NAME [New Template]",
                           "YesNoCancel: SAVE_MAIL_PROMPT"}));
    EXPECT_TRUE(C().txt[0]->text().isEmpty());
    EXPECT_FALSE(main->pblnChanged());
}

TEST_F(MessageWindowTest, ARichBodyWithOnlySourceTextAsksAndSaveSaysNeedInfo) {
    // The rich body in its Source view, holding only an image tag. Yes to saving gets NEED_INFO,
    // and after Ok the question comes again, answered No.
    C().opt[8]->setChecked(true);
    Editor().document = "<p><img src=\"a.png\"></p>";
    C().sst->setCurrentIndex(1);
    C().utbSource->Text("<p><img src=\"a.png\"></p>");
    main->SetChanged(true);
    prompter.boxAnswers = {Answer::Yes, Answer::Ok, Answer::No};
    main->menfn_Click();
    EXPECT_EQ(prompter.Take(),
              QStringList({"YesNoCancel: SAVE_MAIL_PROMPT", "Information: NEED_INFO",
                           "YesNoCancel: SAVE_MAIL_PROMPT"}));
}

TEST_F(MessageWindowTest, AFailedWriteIsReportedAndKeepsTheMessageChanged) {
    // A directory where the head file would go makes the save fail. The window keeps its New
    // Message title and changed flag, and the list stays empty.
    QDir().mkpath(Templates() + "/head_Broken.dll");
    C().utbSubject->Text("Broken");
    main->SetChanged(true);
    prompter.typed = {"Broken"};
    Item("menfa")->trigger();
    EXPECT_EQ(prompter.Take().value(1),
              "Exclamation: '" + Templates() + "/head_Broken.dll' SAVE_FAILED");
    EXPECT_TRUE(main->pblnChanged());
    EXPECT_EQ(main->windowTitle(), "Corvimo - New Message");
    EXPECT_EQ(Read(Templates() + "/templates.dll"), "");
}

// A template list that cannot be read is told when File > Open (Ctrl+O) shows it, which lists no
// template, and never replaced by one naming only the template saved: Ctrl+S fails naming the
// list, and the templates folder is left as it was.
TEST_F(MessageWindowTest, ATemplateListThatCannotBeReadIsToldAndNeverReplaced) {
    const QString list = Templates() + "/templates.dll";
    Write(list, "Old\r\n");
    struct Case {
        QString what;
        std::function<void()> spoil;
        QString why;
    };
    // The first case removes all permissions from the list file. Each entry of Testing::Obstacles
    // adds a case that turns the list into that obstacle, with the Refusal text as the expected
    // reason.
    QList<Case> cases = {{"no read right",
                          [&list] { ASSERT_TRUE(QFile::setPermissions(list, {})); },
                          Platform::StoredFile::Unread(list, EACCES)}};
    for (const auto& o : Testing::Obstacles)
        cases.append({o.name, [&list, o] { Testing::PutObstacle(list, o.obstacle); },
                      Platform::StoredFile::Refusal(list, Platform::StoredFile::Kind::Record)});
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Hidden and system entries are listed too, so a staged or leftover file of any kind would
    // show in the before and after comparison.
    const auto entries = [this] {
        return QDir(Templates())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        c.spoil();
        // Identity captures the spoiled list as it is, so the end of the case can show that the
        // save did not touch it.
        const auto spoiled = Testing::Identity(list);
        const QStringList before = entries();
        // Take empties the record, so each case sees only its own prompts.
        prompter.Take();

        main->SetChanged(false);
        std::optional<int> rows;
        // Ctrl+O runs the templates dialog modally and does not return until it closes. The timer
        // polls every 10 ms for the modal dialog, records its row count and closes it with Esc.
        QTimer drive; // the rows counted and Esc in the dialog once it is up
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (auto* dialog =
                    qobject_cast<Tavrel::frmPubTemplates*>(QApplication::activeModalWidget())) {
                drive.stop();
                rows = dialog->lst(0)->count();
                QTest::keyClick(dialog->lst(0), Qt::Key_Escape);
            }
        });
        drive.start(10);
        QTest::keyClick(main.get(), Qt::Key_O, Qt::ControlModifier);
        // The box gives the reason, a blank line, then TEMP_LIST_UNREAD.
        EXPECT_EQ(prompter.Take(), QStringList{"Exclamation: " + c.why + "\n\nTEMP_LIST_UNREAD"});
        EXPECT_EQ(rows, 0);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));

        C().utbSubject->Text("Kept");
        main->SetChanged(true);
        prompter.typed = {"Kept"};
        // The save is refused with the list's own path. Afterwards the list's identity and the
        // folder's entries are unchanged, so no partial or staged file is left.
        QTest::keyClick(main.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(prompter.Take(), (QStringList{"Input: INPUT_NAME [Kept]",
                                                "Exclamation: '" + list + "' SAVE_FAILED"}));
        EXPECT_TRUE(main->pblnChanged());
        EXPECT_EQ(main->windowTitle(), "Corvimo - New Message");
        EXPECT_EQ(Testing::Identity(list), spoiled);
        EXPECT_EQ(entries(), before);
    }
}

// Started with "/D", a save (Ctrl+S) whose template or input prompts cannot be written ends
// the program with the report, as a send log that cannot be written does.
TEST_F(MessageWindowTest, UnderDebugAFailedTemplateSaveEndsTheProgramWithTheReport) {
    // The threadsafe style runs the death test in a fresh process from the start, rather than
    // forking this one with its running Qt state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        QString folder; // where a file is to be
        const char* report;
    } cases[] = {
        {Templates() + "/head_Broken.dll", "Failed: write .*/head_Broken.dll"},
        {Mailcore::DataFolders::Paths().psPromptsFile, "Failed: read .*/prompts.dll"},
    };
    for (const auto& c : cases) {
        const auto failingSave = [this, &c] {
            QFile::remove(c.folder);
            QDir().mkpath(c.folder);
            // Debug mode is turned on inside the child only, so the parent process never exits.
            Mailcore::ErrorPolicy::Debug(true);
            C().txt[0]->setText("ann@example.org");
            C().utbSubject->Text("Broken");
            prompter.typed = {"Broken"};
            main->show();
            main->activateWindow();
            // If the window never becomes active, the lambda returns without the keypress; the
            // child then ends normally, and EXPECT_EXIT fails.
            if (!QTest::qWaitForWindowActive(main.get()))
                return;
            QTest::keyClick(main.get(), Qt::Key_S, Qt::ControlModifier);
        };
        // The child must exit with code 1, and its stderr must match the report pattern.
        EXPECT_EXIT(failingSave(), ::testing::ExitedWithCode(1), c.report);
    }
}

// Opened by Ctrl+O and Enter in the real templates dialog: a template whose body file is gone
// opens with a box naming it; one whose body is no regular file is not opened, and is named.
TEST_F(MessageWindowTest, ATemplateWhoseBodyIsGoneOrUnreadableIsNamedWhenOpened) {
    // Registering the dialogs lets Ctrl+O open the real frmPubTemplates. UpdateCommandStates sets
    // the commands' states before the window is shown.
    Tavrel::RegisterDialogs(main->Dialogs());
    main->UpdateCommandStates();
    main->show();
    const QString content = Templates() + "/content_Weekly.dll";
    const struct {
        const char* what;
        bool fifo;
        QString box;
        QString title;
    } cases[] = {
        {"gone", false, "Exclamation: '" + content + "' TEMP_NO_CONTENT",
         "Corvimo - Edit \"Weekly\""},
        {"a pipe", true,
         "Exclamation: '" + content + "' is not a regular file of at most " +
             QString::number(Platform::StoredFile::Limit(Platform::StoredFile::Kind::Content) /
                             (1024 * 1024)) +
             " MB and is refused.\nTEMP_UNREAD",
         "Corvimo - New Message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mailcore::TemplateData data;
        data.Exists = true;
        data.To = "ann@example.org";
        data.Subject = "Weekly";
        data.PlainText = true;
        data.Content = "The week's news.";
        // A plain template is written for real, then its body file is removed. The pipe case puts
        // a FIFO in its place, which is no regular file.
        ASSERT_TRUE(Mailcore::TemplateWriter(Templates()).Write("Weekly", data).Written);
        ASSERT_TRUE(QFile::remove(content));
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(content).constData(), 0600), 0);
        main->SetChanged(false);
        prompter.Take();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTimer drive; // Enter in the dialog once it is up
        QObject::connect(&drive, &QTimer::timeout, [&] {
            if (auto* dialog =
                    qobject_cast<Tavrel::frmPubTemplates*>(QApplication::activeModalWidget())) {
                drive.stop();
                QTest::keyClick(dialog->lst(0), Qt::Key_Return);
            }
        });
        drive.start(10);
        QTest::keyClick(main.get(), Qt::Key_O, Qt::ControlModifier);
        const QStringList shown = prompter.Take();
        // Once for the dialog's preview of the row, once for the open.
        EXPECT_EQ(shown.count(c.box), 2) << shown.join('\n').toStdString();
        // A missing body still opens the template with an empty body, while a pipe leaves the
        // window on New Message; in both cases the body box stays empty.
        EXPECT_EQ(main->windowTitle(), c.title) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(C().utbContent->Text().isEmpty());
        // The FIFO or leftover file is removed, so the next case writes its body file afresh.
        QFile::remove(content);
    }
}

TEST_F(MessageWindowTest, TheDatePickersWorkOnlyWhileCustomIsChosen) {
    main->show();
    auto* date = static_cast<QDateEdit*>(C().dtp[0]);
    auto* time = static_cast<QTimeEdit*>(C().dtp[1]);
    const auto pickersEnabled = [&] {
        return date->isEnabled() || time->isEnabled();
    };
    // A new message starts with opt[4] chosen and both pickers disabled.
    EXPECT_TRUE(C().opt[4]->isChecked());
    EXPECT_FALSE(pickersEnabled());
    const QDate today = QDate::currentDate(); // the window may have been made before midnight
    EXPECT_TRUE(date->date() == today || date->date() == today.addDays(-1))
        << qPrintable(date->date().toString(Qt::ISODate));

    // Real mouse clicks, so the enabling follows the user's click path rather than setChecked
    // alone.
    QTest::mouseClick(C().opt[5], Qt::LeftButton);
    EXPECT_TRUE(date->isEnabled() && time->isEnabled());
    date->setDate(QDate(2025, 3, 5));
    QTest::mouseClick(C().opt[4], Qt::LeftButton);
    EXPECT_FALSE(pickersEnabled());
    // Leaving custom keeps the chosen date; only the pickers are disabled.
    EXPECT_EQ(date->date(), QDate(2025, 3, 5));

    QTest::mouseClick(C().opt[5], Qt::LeftButton);
    main->SetChanged(false);
    // File > New goes back to opt[4] and disables the pickers; SetChanged(false) keeps the save
    // question away.
    main->menfn_Click(); // a new message is Actual again
    EXPECT_TRUE(C().opt[4]->isChecked());
    EXPECT_FALSE(pickersEnabled());
}

TEST_F(MessageWindowTest, ATemplateNameTooLongForItsFilesIsAskedAgain) {
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    C().utbSubject->Text("Report");
    main->SetChanged(true);
    // content_<name>.dll and its staged copy beside it must both be names the disk takes.
    const QString longest(223, u'n');
    // 224 'n's are refused. 112 copies of U+00FC take 224 bytes in UTF-8 and are refused too, so
    // the limit goes by bytes. 223 'n's are accepted.
    prompter.typed = {longest + u'n', QString(112, QChar(0xFC)), longest};
    QTest::keyClick(main.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompter.Take(),
              QStringList({"Input: INPUT_NAME [Report]", "Exclamation: NAME_TOO_LONG",
                           "Input: INPUT_NAME [Report]", "Exclamation: NAME_TOO_LONG",
                           "Input: INPUT_NAME [Report]"}));
    // toLatin1 is exact here, since the name is plain ASCII.
    EXPECT_EQ(Read(Templates() + "/templates.dll"), (longest + "\r\n").toLatin1());
    EXPECT_EQ(Mailcore::TemplateReader(Templates()).Read(longest).Subject, "Report");
    EXPECT_EQ(main->windowTitle(), "Corvimo - Edit \"" + longest + '"');
    EXPECT_FALSE(main->pblnChanged());
}

TEST_F(MessageWindowTest, OneByOneMenuAndButtonMoveTogether) {
    QAction* obo = nullptr;
    // The toolbar button is found by its text "OBO".
    for (QAction* button : main->ToolBar().Bar()->actions())
        if (button->text() == "OBO")
            obo = button;
    ASSERT_TRUE(obo);
    // Triggering the menu item checks both it and the button; triggering again clears the button
    // as well.
    Item("menfb")->trigger();
    EXPECT_TRUE(Item("menfb")->isChecked());
    EXPECT_TRUE(obo->isChecked());
    Item("menfb")->trigger();
    EXPECT_FALSE(obo->isChecked());
}

TEST_F(MessageWindowTest, PrintSaysWhenThereIsNothingToPrintOrNoPrinter) {
    // A body of spaces gives NO_PRINT before any printer is asked for.
    C().utbContent->Text("   ");
    Item("menfp")->trigger();
    EXPECT_EQ(prompter.Take(), QStringList({"Information: NO_PRINT"}));

    C().utbContent->Text("Line\r\n\r\nLast");
    // A source that yields no printer gives NO_PRINTER.
    Tavrel::MessagePrinter::SetPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    Item("menfp")->trigger();
    EXPECT_EQ(prompter.Take(), QStringList({"Information: NO_PRINTER"}));

    QTemporaryDir out;
    Tavrel::MessagePrinter::SetPrinterSource([&out] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out.filePath("print.pdf"));
        return printer;
    });
    // With a PDF printer, printing raises no box, and the file is written.
    Item("menfp")->trigger();
    EXPECT_TRUE(prompter.Take().isEmpty());
    EXPECT_TRUE(QFile::exists(out.filePath("print.pdf")));
}

} // namespace

namespace {

// Set CORVIMO_MESSAGE_SHOT to a PNG file to look at a composed message in the window with the
// program's own language files (run under a display, e.g. xvfb-run).
TEST_F(MessageWindowTest, ScreenshotOfAComposedMessage) {
    const QString shot = qEnvironmentVariable("CORVIMO_MESSAGE_SHOT");
    // The test is skipped unless a PNG path is given.
    if (shot.isEmpty())
        GTEST_SKIP() << "CORVIMO_MESSAGE_SHOT not set";
    // The tips folder points at the build's binary directory, so the window shows the program's
    // own language texts rather than the test's keys.
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_BIN_DIR));
    const QString data = Mailcore::DataFolders::Paths().DataFolder;
    // 52000 bytes, captioned "51 KB" by the test.
    Write(data + "/report.pdf", QByteArray(52000, 'r'));
    C().opt[1]->setChecked(true);
    C().txt[0]->setText("Ann Lee <ann@example.org>, Bob <bob@example.org>");
    C().txt[1]->setText("team@example.org");
    C().utbSubject->Text(QStringLiteral("Grüße – quarterly report"));
    C().utbContent->Text("Hello all,\r\n\r\nthe report is attached.\r\n\r\n" +
                         C().utbContent->Text());
    AddAttachment(data + "/report.pdf", "report.pdf (51 KB)");
    C().opt[5]->setChecked(true);
    Item("menosh(0)")->setChecked(true);
    main->setWindowTitle("Corvimo - Edit \"Quarterly\"");
    main->resize(1000, 640);
    main->show();
    QElapsedTimer shown;
    shown.start();
    // Events are processed for half a second, so layout and painting are done before the window is
    // grabbed.
    while (shown.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(main->grab().save(shot));
}

} // namespace
