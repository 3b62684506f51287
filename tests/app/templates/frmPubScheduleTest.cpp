/*
 * Drives the schedule dialog through its widgets, keys and focus changes, and checks the lines it
 * stores in each template's sche_<name>.dll in the template folder. The fixture builds a temporary
 * folder with a two-template list, a key tips file and a default account record. It also installs
 * a message box handler that records every box's text and returns a set answer, so each check
 * reads as a list of tip keys. Tests open the dialog with Open(), act on it, then compare the
 * stored bytes through Schedule() and the rows of lstSche; one test also feeds the written lines
 * to the scheduler's scanner and reads its queue.
 */
#include "app/templates/frmPubSchedule.h"

#include "app/DialogRegistry.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/schedule/SendQueue.h"
#include "platform/files/StoredFile.h"
#include "platform/files/WriteFaults.h"
#include "platform/ui/MessageBoxSeam.h"
#include "scheduler/ScheduleScanner.h"
#include "tests/app/support/ClippedCaptions.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/mailcore/sending/QtPrinters.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/tips/KeyTipsFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>

namespace {

using Mailcore::ScheduleEntry;
using Platform::MessageBoxSeam;
using Tavrel::frmPubSchedule;

// A clock that keeps reporting one instant: the local time it is built with, turned to UTC once,
// so the scanner's result depends only on the entry's date and minute.
class AtMinute : public Tavrels::Clock {
public:
    explicit AtMinute(const QDateTime& local) : utc_(local.toUTC()) {}
    QDateTime NowUtc() const override { return utc_; }

private:
    QDateTime utc_;
};

// Each test gets a fresh temporary root holding a templates folder, a program folder and, after
// SetUp, the list "Offer", "Invoice".
class frmPubScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // The list path is kept apart from the folder because the dialog takes both.
        folder = root.filePath("templates");
        QDir().mkpath(folder);
        QDir().mkpath(root.filePath("program"));
        list = folder + "/templates.dll";
        // Tips are read from the key tips file, so every box text the handler records is compared
        // as its key, such as "SCHE_EXIST".
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(root.filePath("program")));
        // The answer is Yes unless a test changes it, so prompts such as DEL_SCHE_PROMPT and
        // CLS_SCHE_PROMPT go ahead.
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                return answer;
            });
        auto& options = Mailcore::Options::Shared();
        // The first account record, tab-joined; a non-empty record lets Add work, and
        // WithoutADefaultAccountAddIsDeadAndPlaceholdersAskNothing clears it to get NEED_SMTP_SET.
        options.psSMTPOpt[0] = QStringList{"127.0.0.1",        "25", "N", "N",     "", "", "Desk",
                                           "desk@example.org", "",   "",  "/SAEND"}
                                   .join(u'\t');
        // The interval the repeat box proposes when it is turned on: RepeatBoxesAndAddChecks
        // expects "26" in txtInterval.
        options.psOtherOpt[5] = "26";
        options.psOtherOpt[6] = "1";
        // Offer is first, so a dialog opened over a main window that edits nothing previews Offer
        // and schedules go to sche_Offer.dll.
        Templates({"Offer", "Invoice"});
    }
    void TearDown() override { MessageBoxSeam::SetHandler({}); }

    // Writes one name per CRLF line to the list and a head file with a To line for each; no
    // schedule file is created.
    void Templates(const QStringList& names) {
        QByteArray text;
        for (const QString& name : names) {
            text += name.toUtf8() + "\r\n";
            Write(folder + "/head_" + name + ".dll", "[Head]\r\nTo=a@example.org\r\n");
        }
        Write(list, text);
    }
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed open leaves the test
    // running without the file.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Gives an empty array both when the file was never written and when it was removed, so
    // isEmpty() covers either.
    QByteArray Schedule(const QString& name) const {
        QFile file(folder + "/sche_" + name + ".dll");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The callback counts how often the dialog asks to show the options.
    std::unique_ptr<frmPubSchedule> Open() {
        return std::make_unique<frmPubSchedule>(main, folder, list, [this] { ++optionsShown; });
    }
    // The focus goes to the box first, so that a later Leave is a real focus change out of it,
    // which is what runs the box's check.
    static void Type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->setText(text);
    }
    // Moves the focus from a box to another control of its dialog, which runs its check.
    static void Leave(QLineEdit* box) {
        box->window()->findChild<QListWidget*>("lstSche")->setFocus(Qt::MouseFocusReason);
    }
    // Focus events reach only an active window, so tests that rely on focus checks wait for
    // activation before acting.
    static void Activate(QWidget* window) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QTemporaryDir root;
    QString folder, list;
    Testing::FakeMainWindow main;
    // Texts of every box the handler saw, in order; tests clear it between steps.
    QStringList boxes;
    MessageBoxSeam::Answer answer = MessageBoxSeam::Answer::Yes;
    int optionsShown = 0;
};

TEST_F(frmPubScheduleTest, OpeningSelectsTheEditedTemplateOrPreviewsTheFirst) {
    // A main window editing Invoice: the dialog selects Invoice, and the title turns to Preview
    // while it is open.
    main.title = "Corvimo - Edit \"Invoice\"";
    auto editing = Open();
    EXPECT_EQ(editing->lstTemp()->currentItem()->text(), "Invoice");
    EXPECT_EQ(main.title, "Corvimo - Preview \"Invoice\"");
    // Close, sbt(3), gives the main window back its Edit title.
    editing->sbt(3)->click();
    EXPECT_EQ(main.title, "Corvimo - Edit \"Invoice\"");

    // A main window with no title: the first template is loaded, and closing asks for one new
    // message instead of restoring anything.
    Testing::FakeMainWindow fresh;
    frmPubSchedule dialog(fresh, folder, list, {});
    EXPECT_EQ(fresh.loaded, QStringList{"Offer"});
    dialog.sbt(3)->click();
    EXPECT_EQ(fresh.newMessages, 1);
}

TEST_F(frmPubScheduleTest, LinesAreTheWritersBytesUnderAnyLocaleAndTheScannerQueuesThem) {
    // Two default locales, six kinds, with and without repeat: 24 runs, each starting from no
    // schedule file and no queue.
    for (const QLocale& locale :
         {QLocale(QLocale::English), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (int kind = 0; kind < 6; ++kind) {
            for (const bool repeat : {false, true}) {
                QFile::remove(folder + "/sche_Offer.dll");
                QFile::remove(root.filePath("queues.dll"));
                auto dialog = Open();
                // All nine pickers get the same date and time, so whichever pickers a kind reads
                // give 09:40 on a date three days ahead.
                const QDateTime when(QDate::currentDate().addDays(3), QTime(9, 40));
                for (int i = 0; i < 9; ++i)
                    dialog->dtp(i)->setDateTime(when);
                // Index 5 of cbb(0) and index 0 of cbb(1) match the "Last" weekday and the 0
                // passed to MonthlyByDay below.
                dialog->cbb(0)->setCurrentIndex(5); // Last
                dialog->cbb(1)->setCurrentIndex(0); // Last Day
                dialog->opt(kind)->click();
                if (repeat) {
                    dialog->cbx()->click();
                    // "010" is expected back as typed, leading zero included, in the Repeat part
                    // of the line.
                    Type(dialog->txtInterval(), "010");
                    Type(dialog->txtTimes(), "2");
                }
                // sbt(0) is Add.
                dialog->sbt(0)->click();
                std::optional<ScheduleEntry::Repeat> rep;
                if (repeat)
                    rep = ScheduleEntry::Repeat{"010", "2"};
                const QTime time(9, 40);
                const int weekday = when.date().dayOfWeek();
                // Indexed by kind, so the order follows the option buttons: Yearly, MonthlyByDay,
                // Weekly, Daily, Specific, MonthlyByWeekday.
                const QString expected[] = {
                    ScheduleEntry::Yearly(when.date(), time, rep),
                    ScheduleEntry::MonthlyByDay(0, time, rep),
                    ScheduleEntry::Weekly(weekday, time, rep),
                    ScheduleEntry::Daily(time, rep),
                    ScheduleEntry::Specific(when.date(), time, rep),
                    ScheduleEntry::MonthlyByWeekday("Last", weekday, time, rep)};
                const QByteArray line = Schedule("Offer");
                // The file must hold exactly the writer's Latin-1 bytes and a CRLF under either
                // locale, so the dialog's line cannot depend on locale formatting.
                EXPECT_EQ(line, expected[kind].toLatin1() + "\r\n")
                    << kind << ' ' << boxes.join(u',').toStdString();
                EXPECT_EQ(dialog->lstSche()->item(0)->text(), expected[kind]);

                // The scanner, its clock at the entry's minute, queues the template: on
                // Last Day and on the last weekday of the month for those two kinds.
                QDate date = when.date();
                // MonthlyByDay with day 0 is tested on the month's last day.
                if (kind == frmPubSchedule::MonthlyByDay)
                    date = QDate(date.year(), date.month(), date.daysInMonth());
                if (kind == frmPubSchedule::MonthlyByWeekday) {
                    // From the last day, step back to the entry's weekday: a Wednesday entry in a
                    // month ending on Saturday the 31st is tested on Wednesday the 28th.
                    date = QDate(date.year(), date.month(), date.daysInMonth());
                    while (date.dayOfWeek() != when.date().dayOfWeek())
                        date = date.addDays(-1);
                }
                const AtMinute clock(QDateTime(date, QTime(9, 40)));
                // The queue file was removed at the start of the run, so its names can hold only
                // what this scan adds; an unreadable queue yields an empty list and fails the
                // check.
                Tavrels::ScheduleScanner scanner(folder, root.filePath("queues.dll"), clock);
                scanner.SearchSchedules();
                EXPECT_EQ(Mailcore::SendQueue(root.filePath("queues.dll"))
                              .Names()
                              .value_or(QStringList()),
                          QStringList{"Offer"})
                    << line.toStdString();
            }
        }
    }
    // The default locale is reset so tests after this one format as before.
    QLocale::setDefault(QLocale::c());
}

TEST_F(frmPubScheduleTest, RepeatBoxesAndAddChecks) {
    auto dialog = Open();
    Activate(dialog.get());
    dialog->opt(frmPubSchedule::Daily)->click();
    // Daily reads dtp(6), so midnight gives the "Daily     00:00" lines below.
    dialog->dtp(6)->setTime(QTime(0, 0));
    // Times is set before repeat is turned on, and the checks below show that turning it on keeps
    // "7" and fills only the interval.
    dialog->txtTimes()->setText("7");
    dialog->cbx()->click();
    EXPECT_EQ(dialog->txtInterval()->text(), "26");
    EXPECT_EQ(dialog->txtTimes()->text(), "7");

    // Passed checks, then the interval raised: Add checks again and writes nothing.
    Type(dialog->txtInterval(), "6");
    Leave(dialog->txtInterval());
    Type(dialog->txtTimes(), "240");
    Leave(dialog->txtTimes());
    EXPECT_TRUE(boxes.isEmpty());
    // Leaving the interval at 999 shows nothing, yet Add checks the pair again and refuses with
    // TIMES_LIMIT, so the times check depends on the interval and nothing is written.
    Type(dialog->txtInterval(), "999");
    Leave(dialog->txtInterval());
    dialog->sbt(0)->click();
    EXPECT_EQ(boxes, QStringList{"TIMES_LIMIT"});
    EXPECT_TRUE(Schedule("Offer").isEmpty());

    // The same line twice is refused; another repeat part is not.
    boxes.clear();
    Type(dialog->txtInterval(), "6");
    Leave(dialog->txtInterval());
    // The second Add of the identical line gives SCHE_EXIST; the line with T 239 differs only in
    // its repeat part and is stored.
    dialog->sbt(0)->click();
    dialog->sbt(0)->click();
    Type(dialog->txtTimes(), "239");
    Leave(dialog->txtTimes());
    dialog->sbt(0)->click();
    EXPECT_EQ(boxes, QStringList{"SCHE_EXIST"});
    EXPECT_EQ(Schedule("Offer"),
              "Daily     00:00 (R: I 6 T 240)\r\nDaily     00:00 (R: I 6 T 239)\r\n");

    // A Specific entry for the present minute has passed already.
    boxes.clear();
    // Repeat is turned off again before the Specific kind is chosen.
    dialog->cbx()->click();
    dialog->opt(frmPubSchedule::Specific)->click();
    const QDateTime now = QDateTime::currentDateTime();
    dialog->dtp(7)->setDateTime(
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
    // At second zero the present minute may not count as passed, so Add is clicked only once the
    // minute has started, and then one box is expected.
    if (now.time().second() > 0)
        dialog->sbt(0)->click();
    EXPECT_EQ(boxes.size(), now.time().second() > 0 ? 1 : 0);
}

// A check's box is a real window that takes the focus while it shows; it is closed as soon as
// it has it.
TEST_F(frmPubScheduleTest, ABoxIsCheckedOnlyWhenItHandsTheFocusToAnotherControl) {
    // A real box parented to the active window; a 5 ms timer accepts it once it is active, or
    // after 500 polls, about 2.5 seconds, and the expectation then fails.
    MessageBoxSeam::SetHandler([this](MessageBoxSeam::Style, const QString&, const QString& text) {
        boxes << text;
        QMessageBox box(QMessageBox::Information, "Corvimo", text, QMessageBox::Ok,
                        QApplication::activeWindow());
        QTimer poll;
        int polls = 0;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (box.isActiveWindow() || ++polls > 500)
                box.accept();
        });
        poll.start(5);
        box.exec();
        EXPECT_LE(polls, 500) << "the box never took the focus";
        return MessageBoxSeam::Answer::Ok;
    });
    auto dialog = Open();
    Activate(dialog.get());
    // The click lands 4 pixels in from the left, on the check box's indicator; turning repeat on
    // this way moves the focus into the interval box.
    QTest::mouseClick(dialog->cbx(), Qt::LeftButton, {}, QPoint(4, dialog->cbx()->height() / 2));
    QLineEdit* interval = dialog->txtInterval();
    ASSERT_TRUE(interval->hasFocus());
    // Selecting all first makes the typed "5" replace the proposed interval.
    interval->selectAll();
    QTest::keyClicks(interval, "5");

    // Another window takes the focus and gives it back: no check.
    QWidget other;
    auto* otherBox = new QLineEdit(&other);
    // The dialog loses and regains activation; its box never loses the focus inside the dialog, so
    // no check runs.
    Activate(&other);
    otherBox->setFocus();
    Activate(dialog.get());
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_TRUE(interval->hasFocus());

    // Tab to the times box: the interval's box alone, though the times box had the focus
    // when the box took it.
    QTest::keyClick(interval, Qt::Key_Tab);
    EXPECT_EQ(boxes, QStringList{"INTERVAL_LIMIT"});
    // The box's window took the activation, so the dialog is made active again before its focus is
    // read.
    Activate(dialog.get()); // the window manager's part once the box is gone
    EXPECT_TRUE(dialog->txtTimes()->hasFocus());
    dialog->txtTimes()->selectAll();
    QTest::keyClicks(dialog->txtTimes(), "0");
    // Backtab leaves the times box at "0": its check alone runs, and re-entering the interval does
    // not check the interval again.
    QTest::keyClick(dialog->txtTimes(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(boxes, (QStringList{"INTERVAL_LIMIT", "TIMES_LIMIT"}));
}

TEST_F(frmPubScheduleTest, WithoutADefaultAccountAddIsDeadAndPlaceholdersAskNothing) {
    // An empty account record: the dialog warns once while opening and disables Add.
    Mailcore::Options::Shared().psSMTPOpt[0].clear();
    auto dialog = Open();
    EXPECT_EQ(boxes, QStringList{"NEED_SMTP_SET"});
    EXPECT_FALSE(dialog->sbt(0)->isEnabled());
    // Alt+A, a direct Add() call, Delete on the NO_SCHE placeholder and Clear, sbt(2), each add no
    // box, so Add checks the account itself and the placeholder is not a schedule to delete or
    // clear.
    QTest::keyClick(dialog->lstSche(), Qt::Key_A, Qt::AltModifier);
    dialog->Add();
    QTest::keyClick(dialog->lstSche(), Qt::Key_Delete);
    dialog->sbt(2)->click();
    EXPECT_EQ(boxes, QStringList{"NEED_SMTP_SET"});
    EXPECT_TRUE(Schedule("Offer").isEmpty());
    EXPECT_EQ(dialog->lstSche()->item(0)->text(), "NO_SCHE");
}

TEST_F(frmPubScheduleTest, DeleteClearAndAddKeysRemoveAndWriteOnce) {
    const QString line = ScheduleEntry::Daily(QTime(8, 0));
    // Two equal 08:00 lines and one 09:00 line.
    Write(folder + "/sche_Offer.dll",
          (line + "\r\n" + line + "\r\nDaily     09:00\r\n").toLatin1());
    auto dialog = Open();
    dialog->lstSche()->clearSelection();
    // Only row 0 is selected, yet the stored file keeps only the 09:00 line: the equal line in row
    // 1 goes with it.
    dialog->lstSche()->item(0)->setSelected(true);
    QTest::keyClick(dialog->lstSche(), Qt::Key_Delete);
    EXPECT_EQ(boxes, QStringList{"DEL_SCHE_PROMPT"});
    EXPECT_EQ(Schedule("Offer"), "Daily     09:00\r\n");
    // One press of Alt+C runs Clear once: its caption's mnemonic is no second route.
    QTest::keyClick(dialog->lstSche(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(boxes, (QStringList{"DEL_SCHE_PROMPT", "CLS_SCHE_PROMPT"}));
    EXPECT_FALSE(QFile::exists(folder + "/sche_Offer.dll"));
    EXPECT_EQ(dialog->lstSche()->item(0)->text(), "NO_SCHE");

    // Alt+A adds one line; a second run would have answered SCHE_EXIST.
    QTest::keyClick(dialog->lstSche(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(Schedule("Offer").count("\r\n"), 1);
    EXPECT_EQ(dialog->lstSche()->count(), 1);
}

// Keys in a box: Alt+A runs Add as it goes down, however short the press; Delete deletes a
// character there, never schedule entries. Esc closes the editor as Close does.
TEST_F(frmPubScheduleTest, KeysInABoxAndEsc) {
    const QString line = ScheduleEntry::Daily(QTime(8, 0));
    Write(folder + "/sche_Offer.dll", (line + "\r\n").toLatin1());
    auto dialog = Open();
    Activate(dialog.get());
    // dtp(3) must be enabled so the key press reaches a live field.
    QDateTimeEdit* time = dialog->dtp(3);
    ASSERT_TRUE(time->isEnabled());
    time->setFocus();
    const QString shown = time->text();
    // Press with Alt, release without it: Add runs on the press, the file gains a second line, and
    // the field's text shows no typed "a".
    QTest::keyPress(time, Qt::Key_A, Qt::AltModifier);
    QTest::keyRelease(time, Qt::Key_A, Qt::NoModifier);
    const QByteArray stored = Schedule("Offer");
    EXPECT_EQ(stored.count("\r\n"), 2);
    EXPECT_EQ(time->text(), shown);
    EXPECT_EQ(boxes, QStringList());

    dialog->lstSche()->item(0)->setSelected(true);
    QTest::mouseClick(dialog->cbx(), Qt::LeftButton, {}, QPoint(4, dialog->cbx()->height() / 2));
    ASSERT_TRUE(dialog->txtInterval()->isEnabled());
    Type(dialog->txtInterval(), "30");
    // Home then Delete removes the "3" of "30": the key edits the text even though a schedule row
    // is selected, and no prompt appears.
    QTest::keyClick(dialog->txtInterval(), Qt::Key_Home);
    QTest::keyClick(dialog->txtInterval(), Qt::Key_Delete);
    EXPECT_EQ(dialog->txtInterval()->text(), "0");
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(Schedule("Offer"), stored);

    // Esc on the list rejects the dialog and hides it, and leaves the stored file untouched.
    QTest::keyClick(dialog->lstSche(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Schedule("Offer"), stored);
}

// Add, Delete and Clear whose write fails: a message names the schedule file, and the list
// shows what the file holds.
TEST_F(frmPubScheduleTest, AWriteThatFailsIsNamedAndTheListShowsWhatIsStored) {
    auto dialog = Open();
    const QString file = folder + "/sche_Offer.dll";
    const QString failed = "'" + file + "' SAVE_FAILED";
    // Arms a write fault that fails the next write, presses the key, then disarms it; Delete goes
    // without a modifier, Add and Clear with Alt.
    const auto failing = [&](Qt::Key key) {
        boxes.clear();
        Platform::WriteFaults::FailAfter(0);
        QTest::keyClick(dialog->lstSche(), key,
                        key == Qt::Key_Delete ? Qt::NoModifier : Qt::AltModifier);
        Platform::WriteFaults::Clear();
    };
    // Add on a template with no schedule: the failure names the file, no file is created, and the
    // placeholder stays.
    failing(Qt::Key_A);
    EXPECT_EQ(boxes, QStringList{failed});
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(dialog->lstSche()->item(0)->text(), "NO_SCHE");

    const QByteArray stored = "Daily     08:00\r\nDaily     09:00\r\n";
    Write(file, stored);
    // A new dialog reads the file written just before; assigning it destroys the old one.
    dialog = Open();
    dialog->lstSche()->clearSelection();
    dialog->lstSche()->item(0)->setSelected(true);
    failing(Qt::Key_Delete);
    // Delete and Clear each ask first, then report the failed write; afterwards the file and both
    // rows are as stored.
    EXPECT_EQ(boxes, (QStringList{"DEL_SCHE_PROMPT", failed}));
    failing(Qt::Key_C);
    EXPECT_EQ(boxes, (QStringList{"CLS_SCHE_PROMPT", failed}));
    EXPECT_EQ(Schedule("Offer"), stored);
    ASSERT_EQ(dialog->lstSche()->count(), 2);
    EXPECT_EQ(dialog->lstSche()->item(1)->text(), "Daily     09:00");
}

// A template list that cannot be read is told in a box that names it and why, and never shown
// as no templates: the list holds no row, nothing is previewed, Add writes nothing, and the list
// stays as it was.
TEST_F(frmPubScheduleTest, AListThatCannotBeReadIsToldAndNeverShownAsNoTemplates) {
    // Each case spoils the list in its own way and gives what it is and why it cannot be read; the
    // spoiled list's identity is compared after the dialog closes.
    for (const auto& c : Testing::UnreadableRecord(list)) {
        SCOPED_TRACE(c.what.toStdString());
        c.spoil();
        const auto spoiled = Testing::Identity(list);
        boxes.clear();
        auto dialog = Open();
        // One box, the reason, a blank line and TEMP_LIST_UNREAD, and no rows, so an unreadable
        // list never looks like an empty one.
        EXPECT_EQ(boxes, QStringList{c.why + "\n\nTEMP_LIST_UNREAD"});
        EXPECT_EQ(dialog->lstTemp()->count(), 0);
        EXPECT_TRUE(main.loaded.isEmpty());
        // Add has no template to schedule: its box is the second one, NEED_TEMP_S, and no schedule
        // is written.
        dialog->sbt(0)->click();
        EXPECT_EQ(boxes.value(1), "NEED_TEMP_S");
        EXPECT_TRUE(Schedule("Offer").isEmpty());
        dialog->sbt(3)->click();
        EXPECT_EQ(Testing::Identity(list), spoiled);
    }
}

// A schedule that cannot be read is told in a box that names it and why, and never shown as no
// schedule: the list holds no row, Add only tells it again, Delete and Clear have nothing to
// take, and the file stays as it was.
TEST_F(frmPubScheduleTest, AScheduleThatCannotBeReadIsToldAndLeftAsItIs) {
    const QString path = folder + "/sche_Offer.dll";
    Write(path, (ScheduleEntry::Daily(QTime(8, 0)) + "\r\n").toLatin1());
    // The schedule holds one valid line before each case spoils it; its identity, size and
    // modification time are compared afterwards.
    for (const auto& c : Testing::UnreadableRecord(path)) {
        SCOPED_TRACE(c.what.toStdString());
        c.spoil();
        const auto spoiled = Testing::Identity(path);
        const QFileInfo before(path);
        boxes.clear();
        auto dialog = Open();
        // The dialog must be active for the mouse clicks and the Alt+A key below to reach it.
        Activate(dialog.get());
        const QString told = c.why + "\n\nSCHE_UNREAD";
        EXPECT_EQ(boxes, QStringList{told});
        EXPECT_EQ(dialog->lstSche()->count(), 0);
        EXPECT_FALSE(dialog->lstSche()->isEnabled());
        // Add, Delete, Clear, then Alt+A from the focused control: Add and Alt+A each tell the
        // unreadable schedule again, Delete and Clear add nothing, so three boxes in all.
        QTest::mouseClick(dialog->sbt(0), Qt::LeftButton);
        QTest::mouseClick(dialog->sbt(1), Qt::LeftButton);
        QTest::mouseClick(dialog->sbt(2), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(boxes, (QStringList{told, told, told}));
        EXPECT_EQ(Testing::Identity(path), spoiled);
        const QFileInfo after(path);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        // Another template's schedule is its own.
        dialog->lstTemp()->setCurrentRow(1);
        QTest::mouseClick(dialog->sbt(0), Qt::LeftButton);
        EXPECT_EQ(Schedule("Invoice").count("\r\n"), 1);
        EXPECT_EQ(boxes.size(), 3);
        QFile::remove(folder + "/sche_Invoice.dll");
    }
}

TEST_F(frmPubScheduleTest, AKindEnablesOnlyItsFieldsAndFocusesTheFirst) {
    auto dialog = Open();
    dialog->show();
    // The eleven kind-dependent fields: nine pickers and two combo boxes.
    QWidget* fields[] = {dialog->dtp(0), dialog->dtp(1), dialog->dtp(2), dialog->dtp(3),
                         dialog->dtp(4), dialog->dtp(5), dialog->dtp(6), dialog->dtp(7),
                         dialog->dtp(8), dialog->cbb(0), dialog->cbb(1)};
    const struct {
        int kind;
        QList<QWidget*> enabled; // the first gets the focus
    } cases[] = {
        {frmPubSchedule::Yearly, {dialog->dtp(0), dialog->dtp(1)}},
        {frmPubSchedule::MonthlyByDay, {dialog->cbb(1), dialog->dtp(3)}},
        {frmPubSchedule::MonthlyByWeekday, {dialog->cbb(0), dialog->dtp(8), dialog->dtp(2)}},
        {frmPubSchedule::Weekly, {dialog->dtp(4), dialog->dtp(5)}},
        {frmPubSchedule::Daily, {dialog->dtp(6)}},
        {frmPubSchedule::Specific, {dialog->dtp(7)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The focus starts on txtTimes so that a move to the kind's first field can be seen.
        dialog->txtTimes()->setFocus();
        dialog->opt(c.kind)->click();
        for (QWidget* field : fields)
            EXPECT_EQ(field->isEnabled(), c.enabled.contains(field))
                << field->objectName().toStdString();
        QWidget* focus = dialog->focusWidget();
        // A date-time edit can hand the focus to a child editor, so a descendant of the first
        // field counts too.
        EXPECT_TRUE(focus == c.enabled.first() || c.enabled.first()->isAncestorOf(focus));
    }
}

TEST_F(frmPubScheduleTest, LaidOutInTwipsWithNoCaptionClipped) {
    auto dialog = Open();
    dialog->show();
    // 15 twips to the pixel: the template list at 90, 420 (below its label), 3000 x 6100.
    const QRect temp = dialog->lstTemp()->geometry();
    EXPECT_EQ(temp, QRect(6, 28, 200, 406));
    const QRect sche = dialog->lstSche()->geometry();
    // A 6-pixel gap, 90 twips, separates the two lists; their bottoms line up.
    EXPECT_EQ(sche.left(), temp.right() + 1 + 6);
    EXPECT_EQ(sche.bottom(), temp.bottom());
    // Close ends on the schedule list's right edge; Clear, Delete, Add and Help run leftwards.
    int right = sche.right() + 1;
    // sbt(3), sbt(2), sbt(1), sbt(0) and sbt(5) from right to left, each 6 pixels left of the one
    // before and 6 pixels below the template list; sbt(4) is not in this row.
    for (int index : {3, 2, 1, 0, 5}) {
        const QRect button = dialog->sbt(index)->geometry();
        EXPECT_EQ(button.right() + 1, right) << index;
        EXPECT_EQ(button.top(), temp.bottom() + 1 + 6) << index;
        right = button.left() - 6;
    }
    // The dialog ends 6 pixels right of the schedule list and 6 pixels below the Close button.
    EXPECT_EQ(dialog->size(),
              QSize(sche.right() + 1 + 6, dialog->sbt(3)->geometry().bottom() + 1 + 6));
    EXPECT_EQ(Testing::ClippedCaptions(dialog.get()).join(u',').toStdString(), "");
    // Tooltips come from the key tips file, so each shows its control's key.
    EXPECT_EQ(dialog->sbt(0)->toolTip(), "sbt(0)");
    EXPECT_EQ(dialog->txtInterval()->toolTip(), "txtInterval");
}

TEST_F(frmPubScheduleTest, HelpAskedForItsPageAndOptionsOpenThePreferencesTab) {
    auto dialog = Open();
    QSignalSpy help(dialog.get(), &Tavrel::FlatDialog::HelpRequested);
    // The Help button and F1 both ask for help; the second request carries the page name.
    dialog->sbt(5)->click();
    QTest::keyClick(dialog->lstSche(), Qt::Key_F1);
    ASSERT_EQ(help.size(), 2);
    EXPECT_EQ(help.at(1).at(0).toString(), "sending-schedule.htm");

    // Through the program's opener: the options dialog on tab 4, the schedule staying open.
    Tavrel::DialogRegistry registry(main);
    // The program's own registrations, then Options replaced by a recorder of the tab asked for.
    Tavrel::RegisterDialogs(registry);
    QList<int> tabs;
    registry.Register(Tavrel::Dialog::Options,
                      [&tabs](Tavrel::MainWindowServices&, int tab) { tabs << tab; });
    bool openAfterOptions = false;
    // Runs once the schedule dialog's modal loop is going: it finds the shown dialog, asks for
    // Options, notes whether the dialog is still visible, then closes it so Show returns.
    QTimer::singleShot(0, [&openAfterOptions] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* shown = qobject_cast<frmPubSchedule*>(window);
            if (!shown || !shown->isVisible())
                continue;
            shown->sbt(4)->click();
            openAfterOptions = shown->isVisible();
            shown->sbt(3)->click();
        }
    });
    registry.Show(Tavrel::Dialog::Schedule);
    EXPECT_EQ(tabs, QList<int>{4});
    EXPECT_TRUE(openAfterOptions);
}

// A picture over a stand-in main window, to be looked at: run under xvfb-run with
// CORVIMO_SCHEDULE_SHOT set to a file name.
TEST_F(frmPubScheduleTest, Screenshot) {
    // Skipped unless the variable names the file to save.
    const QString shot = qEnvironmentVariable("CORVIMO_SCHEDULE_SHOT");
    if (shot.isEmpty())
        GTEST_SKIP() << "CORVIMO_SCHEDULE_SHOT not set";
    // One repeating Daily entry and one MonthlyByWeekday entry, so the picture shows both line
    // forms.
    Write(folder + "/sche_Offer.dll",
          (ScheduleEntry::Daily(QTime(8, 0), ScheduleEntry::Repeat{"30", "3"}) + "\r\n" +
           ScheduleEntry::MonthlyByWeekday("Second", 2, QTime(9, 0)) + "\r\n")
              .toLatin1());
    main.window.resize(640, 480);
    main.window.show();
    auto dialog = Open();
    dialog->show();
    QElapsedTimer shown;
    shown.start();
    // Events are pumped for half a second so the windows are laid out and painted before the grab.
    while (shown.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(dialog->grab().save(shot));
}

} // namespace
