/*
 * Tests the main window from start-up to exit. The fixture runs the start-up as the splash tick
 * would, and reads and writes the saved window position as four option strings. These tests cover
 * position keys for each window state, the startup option, closing to the tray, exits with and
 * without ending the scheduler, and a session end that no question can refuse. They also cover the
 * F6 expand and restore, the client area and label buddies, input prompts, and command states.
 * ShowProbe records pblnRestorePos at each show. SchedulerStandIn keeps a helper process running
 * that holds this data folder's scheduler lock.
 */
#include "ShellFixture.h"
#include "app/sending/frmPubProgress.h"
#include "app/shell/RestorePos.h"
#include "app/shell/StartUp.h"
#include "app/shell/TrayMenu.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "platform/files/StoredFile.h"
#include "platform/files/WriteFaults.h"
#include "platform/process/InstanceLock.h"
#include "tests/app/support/FakeHtmlEditor.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/PollWait.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace Testing {
namespace {

using Tavrel::frmPubMain;
using Position = std::array<QString, 4>;

// Each value is 15 times the pixel value of the client rect 100, 80, 800, 600 that the tests set,
// for example 100 × 15 = 1500 and 800 × 15 = 12000.
const auto Designed = Position{"1500", "1200", "12000", "9000"};

class MainWindowTest : public ShellFixture {
protected:
    // Runs the start-up from the splash's tick; the scheduler folder is empty.
    std::unique_ptr<Tavrel::StartUp> StartUp() {
        // The lock is a fixture member and is made before the start-up that is constructed from
        // it.
        instance = std::make_unique<Platform::InstanceLock>(folder.filePath("lock"));
        auto startUp = std::make_unique<Tavrel::StartUp>(QStringList(), folder.filePath("bin"),
                                                         *instance, &tray, Testing::FakeEditors());
        // The order matters: Form_Initialize must return Run, then the splash is shown, then one
        // tick of its timer runs the rest of the start-up.
        EXPECT_EQ(startUp->Form_Initialize(), Tavrel::StartUp::Result::Run);
        startUp->ShowSplash();
        startUp->tim_Timer();
        // Work posted during the tick is processed before the test looks at the window.
        QApplication::processEvents();
        return startUp;
    }

    void SavePosition(const Position& position) {
        // The key order matches the Position indices: Left, Top, Width, Height.
        const char* keys[] = {"Left", "Top", "Width", "Height"};
        for (int i = 0; i < 4; ++i)
            WriteOption(QStringLiteral("Position"), QLatin1String(keys[i]), position[i]);
    }

    // The window is kept by its client area.
    QRect Client(const QWidget& window) { return window.geometry(); }
    // geometry() excludes the window frame, so the client rect is what gets set and compared.
    void SetClient(QWidget& window, const QRect& client) { window.setGeometry(client); }

    FakeTray tray;
    std::unique_ptr<Platform::InstanceLock> instance;
};

// Records pblnRestorePos as each show of the main window begins.
class ShowProbe : public QObject {
public:
    QList<bool> seen;
    // The filter returns false, so every event, including the show, still reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmPubMain"))
            seen << Tavrel::pblnRestorePos;
        return false;
    }
};

// A template upgrade that cannot write its heads is reported at start, naming the folder; the
// head is left as it was and the upgrade runs again at the next start.
TEST_F(MainWindowTest, AFailedTemplateUpgradeIsReported) {
    const QString templates = Mailcore::DataFolders::Paths().psTemplatesPath;
    const QString head = templates + "/head_Old.dll";
    QFile file(head);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A head in the old form, which the upgrade at start would convert.
    file.write("[Head]\r\nSubject=plain old subject\r\n");
    file.close();
    instance = std::make_unique<Platform::InstanceLock>(folder.filePath("lock"));
    Tavrel::StartUp startUp(QStringList(), folder.filePath("bin"), *instance, &tray,
                            Testing::FakeEditors());
    // Write faults are armed only around Form_Initialize and cleared at once, so the test's own
    // reads and writes after it are not affected.
    Platform::WriteFaults::FailAfter(0);
    const auto result = startUp.Form_Initialize();
    Platform::WriteFaults::Clear();
    EXPECT_EQ(result, Tavrel::StartUp::Result::Run);
    // The box puts the templates folder in quotes in front of the key.
    EXPECT_TRUE(boxes.contains("'" + templates + "' TEMP_UPGRADE_FAILED"))
        << boxes.join(u'|').toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The head is compared byte for byte with what was written, so any partial conversion would
    // fail the test.
    EXPECT_EQ(file.readAll(), "[Head]\r\nSubject=plain old subject\r\n");
}

// The options, the accounts or the templates' conversion record, put as a pipe in the way: the
// start names it in a box once the window is up, asks for no account it only could not read,
// converts no template while it cannot tell whether that was done, and leaves the file alone.
TEST_F(MainWindowTest, AFileTheStartCannotReadIsNamedOnceTheWindowIsUp) {
    const auto& paths = Mailcore::DataFolders::Paths();
    // One account is written to the accounts file and also set as the default, so a read failure
    // cannot be mistaken for no account being set up.
    const QString account = "smtp.example.com\t25\t\tN\t\t\tMe\tme@example.com";
    QFile accounts(paths.psSMTPFile);
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    accounts.write(account.toUtf8() + "\r\n");
    accounts.close();
    WriteOption("SMTP Account", "Default", account);
    const QString head = paths.psTemplatesPath + "/head_Old.dll";
    const QByteArray older = "[Head]\r\nSubject=plain old subject\r\n";
    const QString record = paths.psTemplatesPath + "/upgrades.dll";
    const struct {
        QString file;
        const char* tip;
    } files[] = {{paths.psOptionsFile, "OPTIONS_UNREAD"},
                 {paths.psSMTPFile, "SMTP_FILE_UNREAD"},
                 {record, "TEMP_RECORD_UNREAD"}};
    // Each file in turn is replaced by a pipe; any real file is first renamed to .saved and put
    // back at the end of the pass.
    for (const auto& file : files) {
        SCOPED_TRACE(file.file.toStdString());
        QFile heads(head);
        ASSERT_TRUE(heads.open(QIODevice::WriteOnly));
        heads.write(older);
        heads.close();
        // The conversion record is removed, so the upgrade would run in this pass if nothing
        // stopped it.
        QFile::remove(record);
        const QString saved = file.file + ".saved";
        // The rename is attempted only when the file exists; if it does not, the assertion passes
        // without a rename.
        ASSERT_TRUE(!QFileInfo::exists(file.file) || QFile::rename(file.file, saved));
        Testing::PutObstacle(file.file, Testing::Obstacle::Pipe);
        boxes.clear();
        {
            // The start-up is scoped to this block, so the window is gone before the file is put
            // back.
            const auto startUp = StartUp();
            ASSERT_TRUE(startUp->Main()->isVisible());
            // The expected box is the refusal text for the path, a blank line, and the key of that
            // file.
            const QString told =
                Platform::StoredFile::Refusal(file.file, Platform::StoredFile::Kind::Record) +
                "\n\n" + file.tip;
            // The box comes once the window is up, so events are processed while polling, up to
            // the time allowed for a busy machine.
            EXPECT_TRUE(Testing::PollUntil(
                [&] {
                    QApplication::processEvents();
                    return boxes.contains(told);
                },
                Testing::BusyMachineMs))
                << boxes.join(u'|').toStdString();
            // An accounts file that could not be read is not reported as a missing account.
            EXPECT_FALSE(boxes.contains("SMTP_NOT_OK"));
        }
        // Only with options and record read is the head converted.
        ASSERT_TRUE(heads.open(QIODevice::ReadOnly));
        // The head stays in its old form exactly when options or the record were unreadable; with
        // only the accounts file blocked, it is converted.
        EXPECT_EQ(heads.readAll() == older, file.file != paths.psSMTPFile);
        heads.close();
        EXPECT_FALSE(QFileInfo(file.file).isFile());
        // The path still exists but is not a regular file, which shows the start left the pipe in
        // place rather than writing over it.
        EXPECT_TRUE(QFileInfo(file.file).exists());
        Testing::ClearObstacle(file.file);
        ASSERT_TRUE(!QFileInfo::exists(saved) || QFile::rename(saved, file.file));
    }
    // The data folder as the other tests of this program find it.
    for (const QString& name : {head, record, paths.psSMTPFile})
        EXPECT_TRUE(QFile::remove(name) || !QFileInfo::exists(name));
    WriteOption("SMTP Account", "Default", "");
    for (const char* flag : {"Upgraded", "UpgradedV50"})
        WriteOption("Other", flag, "");
}

TEST_F(MainWindowTest, PositionKeysFollowTheWindowState) {
    frmPubMain main(&tray, Testing::FakeEditors());
    main.show();
    // In the normal state, a client of 100, 80, 800, 600 is saved as Designed.
    SetClient(main, {100, 80, 800, 600});
    EXPECT_EQ(SavedPosition(), Designed);

    main.setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    // Maximising clears all four keys to empty strings.
    EXPECT_EQ(SavedPosition(), Position{});

    main.setWindowState(Qt::WindowNoState);
    // The normal rect is set again, then the window is minimised; minimising keeps the last normal
    // position.
    SetClient(main, {100, 80, 800, 600});
    main.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_EQ(SavedPosition(), Designed);
}

TEST_F(MainWindowTest, PositionTimerKeepsLeftAndTopOnly) {
    frmPubMain main(&tray, Testing::FakeEditors());
    main.show();
    SetClient(main, {100, 80, 800, 600});
    // Width is overwritten by hand, to check whether the timer writes it.
    WriteOption(QStringLiteral("Position"), QStringLiteral("Width"), QStringLiteral("777"));
    SetClient(main, {200, 100, 800, 600});
    main.timPos_Timer();
    // The timer writes only Left = 200 × 15 = 3000 and Top = 100 × 15 = 1500. Width keeps 777, and
    // Height keeps 9000 from the earlier save.
    EXPECT_EQ(SavedPosition(), (Position{"3000", "1500", "777", "9000"}));
}

TEST_F(MainWindowTest, StartStatesFollowTheStartupOption) {
    const struct {
        const char* startup;
        Position saved;
        bool trayAvailable;
        Qt::WindowState state;
        bool visible;
        // Only the Last startup option shows the window with pblnRestorePos set.
        bool restoring; // pblnRestorePos during the first show
    } cases[] = {
        {"Last", Designed, true, Qt::WindowNoState, true, true},
        {"Last", {}, true, Qt::WindowMaximized, true, true},
        {"Max", Designed, true, Qt::WindowMaximized, true, false},
        {"Sys", Designed, true, Qt::WindowMinimized, false, false},
        {"Sys", Designed, false, Qt::WindowMinimized, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.startup) + " " + c.saved[2].toStdString() + " tray " +
                     std::to_string(c.trayAvailable));
        WriteOption(QStringLiteral("Other"), QStringLiteral("Startup"), QLatin1String(c.startup));
        SavePosition(c.saved);
        tray.available = c.trayAvailable;
        // The tray flag is reset for each case, so a present icon can only come from this start.
        tray.present = false;
        ShowProbe probe;
        // The probe is installed only around the start-up, so only its shows are recorded.
        qApp->installEventFilter(&probe);
        const auto startUp = StartUp();
        qApp->removeEventFilter(&probe);
        frmPubMain& main = *startUp->Main();

        EXPECT_EQ(main.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), c.state);
        EXPECT_EQ(main.isVisible(), c.visible);
        EXPECT_EQ(tray.present, c.state == Qt::WindowMinimized && c.trayAvailable);
        ASSERT_FALSE(probe.seen.isEmpty());
        EXPECT_EQ(probe.seen.first(), c.restoring);
        // After the start-up the flag is always clear again, whatever it was during the first
        // show.
        EXPECT_FALSE(Tavrel::pblnRestorePos);
        if (c.state == Qt::WindowNoState) {
            EXPECT_EQ(Client(main), QRect(100, 80, 800, 600));
        }
        // Max clears the saved position; the other options leave what was saved.
        EXPECT_EQ(SavedPosition(), c.startup == std::string("Max") ? Position{} : c.saved);
        // The only box in each case is SMTP_NOT_OK; boxes is cleared so the next case starts
        // empty.
        EXPECT_EQ(boxes, QStringList{"SMTP_NOT_OK"});
        boxes.clear();
    }
}

TEST_F(MainWindowTest, ASavedWidthThatIsNoNumberKeepsTheWidth) {
    WriteOption(QStringLiteral("Other"), QStringLiteral("Startup"), QStringLiteral("Last"));
    SavePosition({"1500", "1200", "abc", "9000"});
    const auto startUp = StartUp();
    const QRect frame = Client(*startUp->Main());
    EXPECT_FALSE(startUp->Main()->isMaximized());
    // The valid keys are still applied: 1500 / 15 = 100, 1200 / 15 = 80 and 9000 / 15 = 600.
    EXPECT_EQ(frame.topLeft(), QPoint(100, 80));
    EXPECT_EQ(frame.height(), 600);
    // The width stays at 1040, the client width the window has when nothing is restored.
    EXPECT_EQ(startUp->Main()->width(), 1040);
}

TEST_F(MainWindowTest, ASavedPositionOffEveryScreenComesBackOnThePrimaryScreen) {
    WriteOption(QStringLiteral("Other"), QStringLiteral("Startup"), QStringLiteral("Last"));
    SavePosition({"-300000", "450000", "12000", "9000"});
    const auto startUp = StartUp();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame, not just the client, is placed at the primary screen's top-left corner.
    EXPECT_EQ(startUp->Main()->frameGeometry().topLeft(), screen.topLeft());
    // The size still comes from the saved keys: 12000 / 15 = 800 and 9000 / 15 = 600.
    EXPECT_EQ(startUp->Main()->size(), QSize(800, 600));
}

TEST_F(MainWindowTest, AfterStartUpTheSplashIsGoneAndTheProgressWindowHidden) {
    const auto startUp = StartUp();
    // Posted deletions are run before Splash() is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(startUp->Splash(), nullptr);
    ASSERT_NE(startUp->Progress(), nullptr);
    EXPECT_FALSE(startUp->Progress()->isVisible());
    EXPECT_TRUE(startUp->Main()->isVisible());
    // The position timer runs every 6000 ms once the start-up has finished.
    EXPECT_EQ(startUp->Main()->timPos()->interval(), 6000);
    EXPECT_TRUE(startUp->Main()->timPos()->isActive());
}

TEST_F(MainWindowTest, ClosingSendsTheWindowToTheTrayAndAClickBringsItBack) {
    // Covers all four combinations of a normal or maximised window, brought back either by a tray
    // click or by the tray menu.
    for (const bool maximised : {false, true}) {
        for (const bool byMenu : {false, true}) {
            SCOPED_TRACE(std::to_string(maximised) + std::to_string(byMenu));
            tray.present = false;
            frmPubMain main(&tray, Testing::FakeEditors());
            // Even with unsaved changes, closing only hides the window, so no question box is
            // shown.
            main.SetChanged(true);
            main.show();
            SetClient(main, {100, 80, 800, 600});
            if (maximised)
                main.setWindowState(Qt::WindowMaximized);
            main.close();
            QApplication::processEvents();
            EXPECT_FALSE(main.isVisible());
            EXPECT_TRUE(tray.present);
            EXPECT_TRUE(boxes.isEmpty());

            if (byMenu)
                main.TrayMenuHolder().ment()->findChild<QAction*>("ments")->trigger();
            else
                tray.LeftClick();
            QApplication::processEvents();
            EXPECT_TRUE(main.isVisible());
            EXPECT_FALSE(main.isMinimized());
            EXPECT_EQ(main.isMaximized(), maximised);
            EXPECT_FALSE(tray.present);
            // The client rect is compared only for the normal window, since a maximised one fills
            // the screen.
            if (!maximised) {
                EXPECT_EQ(Client(main), QRect(100, 80, 800, 600));
            }
        }
    }
}

// Starts the CORVIMO_STANDIN program and waits for its first output. After that output it holds
// this data folder's scheduler lock. The destructor kills the process and waits for it to end.
class SchedulerStandIn {
public:
    // Of this test's data folder: it holds that folder's scheduler lock once it has spoken.
    SchedulerStandIn() {
        process.start(QStringLiteral(CORVIMO_STANDIN), {});
        process.waitForStarted();
        process.waitForReadyRead(Testing::BusyMachineMs);
    }
    ~SchedulerStandIn() {
        process.kill();
        process.waitForFinished();
    }
    // Once the event loop has run, QProcess may have seen the end already.
    bool Running() {
        // A process that ends within 300 ms counts as not running, because the end may not have
        // been noticed yet.
        return process.state() != QProcess::NotRunning && !process.waitForFinished(300);
    }
    QProcess process;
};

TEST_F(MainWindowTest, ExitEndsTheSchedulerOnlyWhenAskedTo) {
    for (const bool kill : {true, false}) {
        SchedulerStandIn scheduler;
        frmPubMain main(&tray, Testing::FakeEditors());
        main.show();
        main.close();
        QApplication::processEvents();
        QSignalSpy unloaded(&main, &frmPubMain::Unloaded);
        // menfx_Click is the exit that ends the scheduler; menfu_Click exits and leaves the
        // scheduler running.
        kill ? main.menfx_Click() : main.menfu_Click();
        // Ending the scheduler is waited for by the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return unloaded.count() == 1; }, 30000));
        EXPECT_FALSE(tray.present);
        // The scheduler still runs exactly when kill is false.
        EXPECT_NE(scheduler.Running(), kill);
    }
}

// File > Exit waits for the scheduler with its window drawn but closed to commands; a session
// end meanwhile ends the program at once, and only once.
TEST_F(MainWindowTest, ASessionEndDuringTheExitsWaitForTheSchedulerEndsAtOnce) {
    // This data folder's scheduler: asked to end, it takes until the test says so.
    const QString lock = Mailcore::DataFolders::SchedulerLock();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).absolutePath()));
    QProcess scheduler;
    // The helper locks the scheduler lock file and prints "held". On SIGTERM it prints "asked"
    // instead of ending, and it ends only when a line arrives on its stdin, so the test decides
    // when the scheduler stops.
    scheduler.start("/usr/bin/python3",
                    {"-c",
                     "import fcntl, signal, sys\nf = open(sys.argv[1], 'a')\n"
                     "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                     "signal.signal(signal.SIGTERM, lambda *a: print('asked', flush=True))\n"
                     "print('held', flush=True)\nsys.stdin.readline()",
                     lock});
    // Waits for one line of output and compares it with the word, ignoring surrounding whitespace;
    // it fails if no line comes in time.
    const auto said = [&](const QByteArray& word) {
        return QTest::qWaitFor([&] { return scheduler.canReadLine(); }, Testing::BusyMachineMs) &&
               scheduler.readLine().trimmed() == word;
    };
    ASSERT_TRUE(said("held"));
    frmPubMain main(&tray, Testing::FakeEditors());
    main.show();
    QSignalSpy unloaded(&main, &frmPubMain::Unloaded);
    QSignalSpy done(&main.Scheduler(), &Tavrel::SchedulerRestart::Done);
    main.menfx_Click();
    ASSERT_TRUE(said("asked"));
    EXPECT_EQ(unloaded.count(), 0);
    // While the exit waits for the scheduler, the window is disabled, so commands cannot run.
    EXPECT_FALSE(main.isEnabled());
    // A second exit during the wait starts nothing new and does not unload.
    main.menfx_Click(); // asked again: nothing more
    EXPECT_EQ(unloaded.count(), 0);

    main.SessionEnd(false);
    // The session end unloads the window at once, without waiting for the scheduler.
    EXPECT_EQ(unloaded.count(), 1);
    scheduler.write("end\n");
    EXPECT_TRUE(done.wait(30000));
    // When the scheduler finally ends, Done fires but there is no second Unloaded.
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_TRUE(scheduler.state() == QProcess::NotRunning ||
                scheduler.waitForFinished(Testing::BusyMachineMs));
}

TEST_F(MainWindowTest, ACancelledSaveQuestionChangesNothing) {
    SchedulerStandIn scheduler;
    frmPubMain main(&tray, Testing::FakeEditors());
    main.show();
    main.close();
    QApplication::processEvents();
    main.Controls().txt[0]->setText("ann@example.org"); // the question is for a message only
    main.SetChanged(true);
    // Cancel is the answer to the save question, and it stops the exit.
    answer = Platform::MessageBoxSeam::Answer::Cancel;
    QSignalSpy unloaded(&main, &frmPubMain::Unloaded);
    main.menfx_Click();
    EXPECT_EQ(boxes, QStringList{"SAVE_MAIL_PROMPT"});
    EXPECT_EQ(unloaded.count(), 0);
    EXPECT_TRUE(tray.present);
    // Tag stays empty after the cancelled exit.
    EXPECT_TRUE(main.Tag().isEmpty());
    // A cancelled exit leaves the scheduler running.
    EXPECT_TRUE(scheduler.Running());
}

TEST_F(MainWindowTest, ASessionEndIsNeverRefused) {
    // With mayAsk the question is shown once, and even Cancel does not stop the unload; without it
    // no box is shown at all. The scheduler is left running in both cases.
    for (const bool mayAsk : {true, false}) {
        SchedulerStandIn scheduler;
        frmPubMain main(&tray, Testing::FakeEditors());
        main.show();
        main.Controls().txt[0]->setText("ann@example.org");
        main.SetChanged(true);
        answer = Platform::MessageBoxSeam::Answer::Cancel;
        boxes.clear();
        QSignalSpy unloaded(&main, &frmPubMain::Unloaded);
        main.SessionEnd(mayAsk);
        EXPECT_EQ(boxes.size(), mayAsk ? 1 : 0);
        EXPECT_EQ(unloaded.count(), 1);
        EXPECT_TRUE(scheduler.Running());
    }
}

TEST_F(MainWindowTest, F6ExpandsAndRestoresTheContentArea) {
    frmPubMain main(&tray, Testing::FakeEditors());
    main.show();
    // With opt[8] checked, sst is the body that expanding moves.
    main.Controls().opt[8]->setChecked(true);
    QAction* button = main.ToolBar().Button(Tavrel::MainToolBar::ExpandButton);
    QAction* item = main.Menus().Item(QStringLiteral("menve"));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F6));

    item->trigger();
    EXPECT_EQ(main.Geometry().sst.Top, 180);
    // Expanding alone puts fra3 at 120.
    EXPECT_EQ(main.Geometry().fra3.Top, 120);
    EXPECT_EQ(button->text(), "Restore");
    EXPECT_EQ(item->text(), "&Restore");

    main.resize(main.width() + 30, main.height() + 20);
    EXPECT_EQ(main.Geometry().sst.Top, 180);
    // After a resize, the layout is arranged again for the expanded rich body, which puts fra3 at
    // 100.
    EXPECT_EQ(main.Geometry().fra3.Top, 100);
    EXPECT_EQ(main.Geometry().sst.Bottom(), main.Geometry().fra2.Height - 90);

    main.Controls().fra[4]->show();
    // Emits the bar's actionTriggered signal, as a click on the Expand button would.
    main.ToolBar().Bar()->actionTriggered(button);
    // Restoring hides fra[4], even though it was shown just before.
    EXPECT_FALSE(main.Controls().fra[4]->isVisibleTo(&main));
    EXPECT_EQ(main.Geometry().sst.Top, 2940);
    EXPECT_EQ(main.Geometry().fra3.Top, 2880);
    // Restoring sets lsv0 back to a height of 300.
    EXPECT_EQ(main.Geometry().lsv0.Height, 300);
    EXPECT_EQ(button->text(), "Expand");
    EXPECT_EQ(item->text(), "&Expand");
}

TEST_F(MainWindowTest, TheClientAreaIsTheDesignedSizeAndEveryLabelLeadsToItsBox) {
    frmPubMain main(&tray, Testing::FakeEditors());
    main.show();
    const QWidget* client = main.centralWidget();
    EXPECT_EQ(client->width(), 1040);
    // The designed height of 600 covers the client area and the status bar together.
    EXPECT_EQ(client->height() + main.stb()->height(), 600);
    EXPECT_EQ(main.Panel(1)->text(), " Ready.");
    EXPECT_EQ(main.Panel(2)->text(), " Version 5.22 (Build 075) ");
    EXPECT_EQ(main.ToolBar().Bar()->actions().size(), 27);
    // fra2 starts 73 pixels from the top of its parent.
    EXPECT_EQ(main.Controls().fra2->geometry().top(), 73);
    const struct {
        int label;
        QWidget* box;
    } buddies[] = {{32, main.Controls().cbb[6]},     {97, main.Controls().txt[0]},
                   {95, main.Controls().txt[1]},     {94, main.Controls().txt[2]},
                   {92, main.Controls().utbSubject}, {88, main.Controls().cbb[2]}};
    // Each label's buddy must be the box it names, so the label's mnemonic moves focus to that
    // box.
    for (const auto& b : buddies)
        EXPECT_EQ(main.Controls().lbl[b.label]->buddy(), b.box) << b.label;
}

TEST_F(MainWindowTest, RecipientsEnterTheInputPromptsOnce) {
    frmPubMain main(&tray, Testing::FakeEditors());
    main.Form_Load();
    EXPECT_TRUE(main.psPrompts().isEmpty());
    main.SetRecipientText(0, "Ann <a@x>, b@x");
    main.SetRecipientText(2, "b@x");
    // Saving the prompts does not fill psPrompts; only reading them back does.
    main.upsSavePrompts();
    EXPECT_TRUE(main.psPrompts().isEmpty());
    main.upsReadPrompts();
    // b@x appears in recipients 0 and 2 but is stored once. The display name is kept, and the
    // order is the order of first appearance.
    EXPECT_EQ(main.psPrompts(), (QStringList{"Ann <a@x>", "b@x"}));
}

TEST_F(MainWindowTest, CommandsWithoutTheirDialogStayDisabled) {
    frmPubMain main(&tray, Testing::FakeEditors());
    const std::pair<const char*, Tavrel::Dialog> items[] = {
        {"menfo", Tavrel::Dialog::Templates}, {"mentt", Tavrel::Dialog::Templates},
        {"menfc", Tavrel::Dialog::Schedule},  {"mentf", Tavrel::Dialog::SaveRecipients},
        {"mento", Tavrel::Dialog::Options},   {"menfe", Tavrel::Dialog::Export}};
    // Each command is enabled exactly when its dialog is available.
    for (const auto& [key, dialog] : items)
        EXPECT_EQ(main.Menus().Item(QLatin1String(key))->isEnabled(),
                  main.Dialogs().Available(dialog))
            << key;

    QStringList opened;
    main.Dialogs().Register(Tavrel::Dialog::Templates, [&](Tavrel::MainWindowServices& m, int) {
        opened << QStringLiteral("Templates ") + m.MacrosTag();
    });
    main.Dialogs().Register(Tavrel::Dialog::Schedule, [&](Tavrel::MainWindowServices&, int) {
        opened << QStringLiteral("Schedule");
    });
    // Command states are recomputed after the new registrations, so the Templates and Schedule
    // commands are enabled.
    main.UpdateCommandStates();
    main.Menus().Item(QStringLiteral("mentt"))->trigger();
    main.Menus().Item(QStringLiteral("menfo"))->trigger();
    main.Menus().Item(QStringLiteral("menfc"))->trigger();
    // mentt passes MacrosTag() as "M", and menfo passes it as an empty string.
    EXPECT_EQ(opened, (QStringList{"Templates M", "Templates ", "Schedule"}));

    int shown = -1;
    main.Dialogs().Register(Tavrel::Dialog::Options,
                            [&](Tavrel::MainWindowServices&, int page) { shown = page; });

    answer = Platform::MessageBoxSeam::Answer::Yes;
    main.Form_Load();
    EXPECT_EQ(boxes, QStringList{"SMTP_NOT_OK"});
    // With Yes to SMTP_NOT_OK at load, the Options dialog opens at page 1.
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace Testing
