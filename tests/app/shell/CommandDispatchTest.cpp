/*
 * Tests how the main window dispatches commands: toolbar captions to menu items, the OBO button,
 * shortcuts and handler slots, status bar panels, the options buttons and Tools items that check a
 * condition first. The fixture's recorders (shown, boxes, opened, modals) collect what each
 * command did. CloseNextModal must be queued before the command that opens a modal window, because
 * that command blocks until the window closes.
 */
#include "CommandFixture.h"
#include "app/shell/MainControls.h"
#include "mailcore/data/DataFolders.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace Testing {
namespace {

using Answer = Platform::MessageBoxSeam::Answer;

class CommandDispatchTest : public CommandFixture {
protected:
    // Closes the next modal window once it is up, and records its name.
    void CloseNextModal() {
        // A zero timer fires only once the modal window's own event loop runs. If no modal window
        // is active by then, nothing is recorded.
        QTimer::singleShot(0, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modals << modal->objectName();
                modal->close();
            }
        });
    }

    void OpenPanels() {
        Main().Controls().fra[4]->show();
        Main().Controls().lstFilter->show();
    }
    // isVisibleTo the parent judges the panel's own state, so the check holds even while the main
    // window itself is hidden.
    bool PanelsClosed() {
        return !Main().Controls().fra[4]->isVisibleTo(Main().Controls().fra[4]->parentWidget()) &&
               !Main().Controls().lstFilter->isVisibleTo(
                   Main().Controls().lstFilter->parentWidget());
    }

    QStringList modals;
};

TEST_F(CommandDispatchTest, EveryToolbarCaptionRunsItsMenuItemOnceAndClosesThePanels) {
    WriteSetting(QStringLiteral("ContactsProgram"), QStringLiteral("/bin/true"));
    const std::pair<const char*, const char*> table[] = {
        {"New", "menfn"},      {"Open", "menfo"},    {"Save", "menfa"},     {"Send", "menfs"},
        {"Schedule", "menfc"}, {"Undo", "meneu"},    {"Redo", "mener"},     {"Cut", "menet"},
        {"Copy", "menec"},     {"Paste", "menep"},   {"Delete", "mened"},   {"Find", "menef"},
        {"Expand", "menve"},   {"Options", "mento"}, {"Template", "mentt"}, {"Macro", "mentm"},
        {"Contacts", "menta"}, {"Help", "menhh"},    {"Flowchart", "menho"}};
    // Only the dispatch is under test: the items' own handlers are cut off.
    QList<QAction*> items;
    // The handlers of named leaf items are disconnected from the main window, so triggering them
    // only counts in the spies and runs nothing.
    for (QAction* item : Main().findChildren<QAction*>())
        if (!item->objectName().isEmpty() && !item->menu()) {
            QObject::disconnect(item, &QAction::triggered, &Main(), nullptr);
            items << item;
        }
    QToolBar* bar = Main().ToolBar().Bar();
    for (const auto& [caption, key] : table) {
        QAction* button = nullptr;
        // Looks the button up by its caption, and the last match wins.
        for (QAction* action : bar->actions())
            if (action->text() == QLatin1String(caption))
                button = action;
        ASSERT_TRUE(button) << caption;
        QSignalSpy target(Item(key), &QAction::triggered);
        OpenPanels();
        button->trigger();
        EXPECT_EQ(target.count(), 1) << caption;
        // Every dispatch must hide fra[4] and the filter list.
        EXPECT_TRUE(PanelsClosed()) << caption;
    }

    QAction restore(QStringLiteral("Restore"));
    QSignalSpy expand(Item("menve"), &QAction::triggered);
    // Restore is not in the caption table, yet it runs the Expand item too.
    Main().tlb_ButtonClick(&restore);
    EXPECT_EQ(expand.count(), 1);

    // Captions with no item, the empty one and a lowercase "new" included, must still close the
    // panels.
    for (const char* unknown : {"", "new", "Bogus"}) {
        QAction button{QString::fromLatin1(unknown)};
        OpenPanels();
        Main().tlb_ButtonClick(&button);
        EXPECT_TRUE(PanelsClosed()) << unknown;
    }
}

TEST_F(CommandDispatchTest, OboChecksTheOneByOneItemWithoutRunningIt) {
    // The fifth toolbar button must be OBO. Triggering it toggles menfb's check mark, while the
    // spy shows that menfb's triggered signal never fires.
    QAction* obo = Main().ToolBar().Button(4);
    ASSERT_EQ(obo->text(), QStringLiteral("OBO"));
    QSignalSpy ran(Item("menfb"), &QAction::triggered);
    obo->trigger();
    EXPECT_TRUE(Item("menfb")->isChecked());
    obo->trigger();
    EXPECT_FALSE(Item("menfb")->isChecked());
    EXPECT_EQ(ran.count(), 0);
}

TEST_F(CommandDispatchTest, EveryMenuItemHasItsHandlerAndShortcut) {
    const std::pair<const char*, const char*> shortcuts[] = {
        {"menfn", "Ctrl+N"}, {"menfo", "Ctrl+O"}, {"menfa", "Ctrl+S"}, {"menfs", "F5"},
        {"menfc", "F4"},     {"menfp", "Ctrl+P"}, {"meneu", "Ctrl+Z"}, {"mener", "Ctrl+Y"},
        {"menet", "Ctrl+X"}, {"menec", "Ctrl+C"}, {"menep", "Ctrl+V"}, {"menea", "Ctrl+A"},
        {"menef", "F3"},     {"menve", "F6"},     {"mento", "F7"},     {"menhh", "F1"}};
    for (const auto& [key, shortcut] : shortcuts)
        EXPECT_EQ(Item(key)->shortcut(), QKeySequence(QLatin1String(shortcut))) << key;
    // Every named leaf item needs a slot called by its name plus _Click, taking an int when the
    // item carries an index property. So menfn needs menfn_Click().
    for (QAction* item : Main().menuBar()->findChildren<QAction*>()) {
        const QByteArray name = item->objectName().toLatin1();
        if (name.isEmpty() || item->menu() || item->isSeparator())
            continue;
        const bool array = item->property("index").isValid();
        const QByteArray slot = name + (array ? "_Click(int)" : "_Click()");
        EXPECT_GE(Main().metaObject()->indexOfSlot(slot.constData()), 0) << name.constData();
    }
}

TEST_F(CommandDispatchTest, StatusBarPanels) {
    Main().show();
    QWidget progress;
    QLabel count(QStringLiteral("Sending emails..."), &progress);
    Main().SetProgressWindow(&progress, &count);
    int shows = 0;
    // Counts Show events on the progress window and lets them pass.
    struct ShowCounter : QObject {
        int* shows;
        explicit ShowCounter(int* s) : shows(s) {}
        bool eventFilter(QObject*, QEvent* event) override {
            *shows += event->type() == QEvent::Show;
            return false;
        }
    } counter(&shows);
    progress.installEventFilter(&counter);

    // Idle: panel 1 does nothing, panel 2 opens About.
    QTest::mouseClick(Main().Panel(1), Qt::LeftButton);
    EXPECT_TRUE(modals.isEmpty());
    CloseNextModal();
    QTest::mouseClick(Main().Panel(2), Qt::LeftButton);
    EXPECT_EQ(modals, QStringList{"frmPubAbout"});
    EXPECT_EQ(shows, 0);

    // Sending: any panel brings the progress window to the front first.
    count.setText(QStringLiteral("1 / 3"));
    progress.show();
    // Reset after the test's own show, so the count covers only showings caused by panel clicks.
    shows = 0;
    // While sending, panel 1 brings the progress window up and opens nothing, and panel 2 brings
    // it up and still opens About.
    QTest::mouseClick(Main().Panel(1), Qt::LeftButton);
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(progress.isVisible());
    CloseNextModal();
    Main().stb_PanelClick(2);
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(modals, (QStringList{"frmPubAbout", "frmPubAbout"}));

    CloseNextModal();
    // The About menu item opens the same modal window.
    Item("menha")->trigger();
    EXPECT_EQ(modals.size(), 3);
}

TEST_F(CommandDispatchTest, AccountAndSenderButtonsOpenTheirOptionsPage) {
    // The expected list has one entry per button: the three buttons open Options on pages 1, 2 and
    // 2, and the menu item opens page 0.
    for (QPushButton* button : Main().Controls().sbtMain)
        button->click();
    Item("mento")->trigger();
    EXPECT_EQ(shown, (QStringList{"Options 1", "Options 2", "Options 2", "Options 0"}));
}

TEST_F(CommandDispatchTest, SaveRecipientsNeedsARecipient) {
    // Fields holding only spaces count as no recipient, in all three.
    for (int i = 0; i < 3; ++i)
        Main().SetRecipientText(i, QStringLiteral("  "));
    Item("mentf")->trigger();
    EXPECT_EQ(boxes, QStringList{"NEED_RECIP"});
    EXPECT_TRUE(shown.isEmpty());
    // One recipient in the third field is enough.
    Main().SetRecipientText(2, QStringLiteral("a@x"));
    Item("mentf")->trigger();
    EXPECT_EQ(shown, QStringList{"SaveRecipients 0"});
}

TEST_F(CommandDispatchTest, SendingLogIsThisMonthsOnly) {
    const QString logs = Mailcore::DataFolders::Paths().psLogsPath;
    const QDate today = QDate::currentDate();
    // Creates an empty log named yyyyMM.log for the month, and the QFile closes when the lambda
    // returns.
    auto write = [&](const QDate& month) {
        QFile log(logs + u'/' + month.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".log"));
        EXPECT_TRUE(log.open(QIODevice::WriteOnly));
        return log.fileName();
    };
    QDir(logs).removeRecursively();
    QDir().mkpath(logs);
    // Only last month's log exists, so View Log finds nothing for this month.
    write(today.addMonths(-1));
    Item("mentv")->trigger();
    EXPECT_EQ(boxes, QStringList{"NO_LOG"});
    EXPECT_TRUE(opened.isEmpty());

    const QString current = write(today);
    Item("mentv")->trigger();
    Item("mentl")->trigger();
    // mentv opens this month's file and mentl opens the logs folder, with no further box.
    EXPECT_EQ(opened, (QStringList{current, logs}));
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(CommandDispatchTest, TemplatesManagerAfterTheSaveQuestion) {
    Main().SetChanged(true);
    // With unsaved changes and Cancel as the answer, the save question keeps the Templates manager
    // from opening.
    answer = Answer::Cancel;
    Item("mentt")->trigger();
    EXPECT_EQ(boxes, QStringList{"SAVE_MAIL_PROMPT"});
    EXPECT_TRUE(shown.isEmpty());

    Main().SetChanged(false);
    Item("mentt")->trigger();
    EXPECT_EQ(shown, QStringList{"Templates 0"});
    EXPECT_EQ(Main().MacrosTag(), QStringLiteral("M"));
}

} // namespace
} // namespace Testing
