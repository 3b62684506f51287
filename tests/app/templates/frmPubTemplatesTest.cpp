/*
 * Drives the templates dialog in its two modes and checks what it leaves in the list file, the
 * template's files, the scheduler's queue and the main window. Open mode shows lst(0) and OK and
 * hands the current row to the main window; manage mode, chosen when the main window's macrosTag
 * is "M", shows lst(1) with Delete and Rename. The fixture writes each template's head_, content_
 * and sche_ files holding "x" and installs handlers for the message box and input box seams that
 * record what was asked and return a set answer or typed name. Tests open a dialog, act through
 * buttons, keys or direct calls, then compare the list, Files(), the queue and main.loaded.
 */
#include "app/templates/frmPubTemplates.h"

#include "mailcore/data/Tips.h"
#include "mailcore/schedule/QueuedRunJournals.h"
#include "platform/files/StoredFile.h"
#include "platform/files/WriteFaults.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tests/app/support/ClippedCaptions.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/support/FileObstacles.h"
#include "tests/support/tips/KeyTipsFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace {

using Platform::MessageBoxSeam;
using Tavrel::frmPubTemplates;

class frmPubTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath("templates");
        QDir().mkpath(folder);
        QDir().mkpath(root.filePath("program"));
        list = folder + "/templates.dll";
        // The queue lies outside the template folder; delete and rename rewrite it so its names
        // follow the templates.
        queue = root.filePath("queues.dll");
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(root.filePath("program")));
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                return answer;
            });
        // Records each prompt with the name it proposes, joined by a bar, and returns typed; the
        // empty default leaves the rename without a name.
        Platform::InputBoxSeam::SetHandler(
            [this](const QString& prompt, const QString&, const QString& proposed) {
                prompts << prompt + u'|' + proposed;
                return typed;
            });
    }
    void TearDown() override {
        MessageBoxSeam::SetHandler({});
        Platform::InputBoxSeam::SetHandler({});
    }

    void Templates(const QStringList& names) {
        QByteArray text;
        for (const QString& name : names) {
            text += name.toUtf8() + "\r\n";
            // Every template gets three files with "x", so Files() shows whether all of them were
            // moved or removed.
            for (const char* prefix : {"head_", "content_", "sche_"})
                Write(folder + u'/' + QLatin1String(prefix) + name + ".dll", "x");
        }
        Write(list, text);
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray List() const { return Read(list); }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Files only, sorted by name, so a comparison is independent of directory order.
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    static QStringList Rows(const QListWidget* list) {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
    std::unique_ptr<frmPubTemplates> Open(bool manage) {
        // Set before the dialog is built, since the constructor picks the mode from it.
        main.macrosTag = manage ? "M" : "";
        return std::make_unique<frmPubTemplates>(main, folder, list, queue);
    }

    QTemporaryDir root;
    QString folder, list, queue;
    Testing::FakeMainWindow main;
    QStringList boxes, prompts;
    MessageBoxSeam::Answer answer = MessageBoxSeam::Answer::Yes;
    QString typed;
};

TEST_F(frmPubTemplatesTest, OpenModePreviewsAndHandsOverTheCurrentRow) {
    Templates({"Alpha", "Beta", "Gamma"});
    // Open mode previews the first row at once and turns the title to Preview.
    main.title = "Corvimo - New Message";
    auto dialog = Open(false);
    EXPECT_EQ(dialog->windowTitle(), "Open Template");
    EXPECT_TRUE(dialog->sbtDel()->isHidden());
    EXPECT_EQ(main.loaded, QStringList{"Alpha"});
    EXPECT_EQ(main.title, "Corvimo - Preview \"Alpha\"");

    for (int row : {2, 1}) {
        dialog->lst(0)->setCurrentRow(row);
        // itemClicked is emitted by hand after the row is set; the preview may arrive later, so
        // the test waits for it.
        Q_EMIT dialog->lst(0)->itemClicked(dialog->lst(0)->item(row));
        const QString name = dialog->lst(0)->item(row)->text();
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.loaded.last() == name; }));
    }
    // Return accepts with Beta, the current row, and Beta is not loaded again: it was previewed
    // already.
    QTest::keyClick(dialog->lst(0), Qt::Key_Return);
    EXPECT_EQ(main.tempName, "Beta");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(main.loaded, (QStringList{"Alpha", "Gamma", "Beta"}));
    EXPECT_EQ(main.newMessages, 0);
}

TEST_F(frmPubTemplatesTest, WithoutTemplatesKeysDoNothingAndCloseLeavesTheMainWindow) {
    Templates({});
    main.title = "Corvimo - Edit \"Gone\"";
    auto dialog = Open(true);
    // An empty list shows the NO_TEMP placeholder, disabled, so Return, Delete and F2 find nothing
    // to act on.
    EXPECT_EQ(Rows(dialog->lst(1)), QStringList{"NO_TEMP"});
    EXPECT_FALSE(dialog->lst(1)->isEnabled());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Delete, Qt::Key_F2})
        QTest::keyClick(dialog.get(), key);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
    // Closing with nothing previewed leaves the main window's title as it was.
    dialog->sbtClose()->click();
    EXPECT_TRUE(main.loaded.isEmpty());
    EXPECT_EQ(main.title, "Corvimo - Edit \"Gone\"");
}

TEST_F(frmPubTemplatesTest, DeleteRemovesEverySelectedTemplateWithItsFiles) {
    Templates({"A", "B", "C", "D"});
    // B appears twice in the queue; both go when B is deleted.
    Write(queue, "B\r\nC\r\nD\r\nB\r\n");
    auto dialog = Open(true);
    dialog->lst(1)->clearSelection();
    QTest::keyClick(dialog->lst(1), Qt::Key_Delete);
    EXPECT_EQ(boxes, QStringList{"SELE_TEMP"});

    for (int row : {0, 1, 3})
        dialog->lst(1)->item(row)->setSelected(true);
    // With No the three selected rows stay; with Yes they go together, their files with them, and
    // C is previewed.
    answer = MessageBoxSeam::Answer::No;
    dialog->sbtDel()->click();
    EXPECT_EQ(Rows(dialog->lst(1)).size(), 4);

    answer = MessageBoxSeam::Answer::Yes;
    dialog->sbtDel()->click();
    EXPECT_EQ(Rows(dialog->lst(1)), QStringList{"C"});
    EXPECT_EQ(List(), "C\r\n");
    EXPECT_EQ(Files(), (QStringList{"content_C.dll", "head_C.dll", "sche_C.dll", "templates.dll"}));
    EXPECT_EQ(main.loaded.last(), "C");
    // Only C is left in the queue: every line naming a deleted template is removed.
    EXPECT_EQ(Read(queue), "C\r\n"); // the scheduler never looks for a deleted template
}

TEST_F(frmPubTemplatesTest, RenameCases) {
    Templates({"Offer", "Invoice"});
    Write(folder + "/head_Taken.dll", "orphan");
    Write(queue, "Invoice\r\nOffer\r\n");
    // Run in order on one dialog, each case starting from where the last left off; the row is
    // found case-insensitively because the last case renames to "offer".
    const struct {
        const char* typed;
        const char* box; // nothing for none
        const char* list;
    } cases[] = {
        {"Offer", "TEMP_NOT_CHANGE", "Offer\r\nInvoice\r\n"},
        {"", nullptr, "Offer\r\nInvoice\r\n"},
        {" invoice ", "'invoice' SENDER_EXISTS", "Offer\r\nInvoice\r\n"},
        {"Taken", "'Offer' RENAME_FAILED '%1/head_Taken.dll'", "Offer\r\nInvoice\r\n"},
        {"offer", nullptr, "Invoice\r\noffer\r\n"},
    };
    auto dialog = Open(true);
    for (const auto& c : cases) {
        boxes.clear();
        const int row = Rows(dialog->lst(1)).indexOf(QRegularExpression("(?i)offer"));
        dialog->lst(1)->setCurrentRow(row);
        typed = c.typed;
        QTest::keyClick(dialog->lst(1), Qt::Key_F2);
        EXPECT_EQ(boxes,
                  c.box ? QStringList{QString::fromLatin1(c.box).arg(folder)} : QStringList())
            << c.typed;
        EXPECT_EQ(List(), c.list) << c.typed;
    }
    // The prompt names the old name and proposes it.
    EXPECT_EQ(prompts.first(), "INPUT_NEW_NAME 'Offer':|Offer");

    dialog->lst(1)->setCurrentRow(1);
    // The colon and question mark are dropped: the row and all three files become "Best Offer",
    // and the orphan head_Taken.dll stays.
    typed = "Best: Offer?";
    dialog->sbtRename()->click();
    EXPECT_EQ(Rows(dialog->lst(1)), (QStringList{"Invoice", "Best Offer"}));
    EXPECT_EQ(Files(), (QStringList{"content_Best Offer.dll", "content_Invoice.dll",
                                    "head_Best Offer.dll", "head_Invoice.dll", "head_Taken.dll",
                                    "sche_Best Offer.dll", "sche_Invoice.dll", "templates.dll"}));
    // A send that fell due keeps its place under the name its files now have.
    EXPECT_EQ(Read(queue), "Invoice\r\nBest Offer\r\n");
}

// A delete or rename that cannot be written says so, naming the file, and the list shows what
// is stored: every template still there under its old name.
TEST_F(frmPubTemplatesTest, AFailedWriteIsNamedAndTheListShowsWhatIsStored) {
    Templates({"A", "B"});
    auto dialog = Open(true);
    const QStringList files = Files();
    dialog->lst(1)->selectAll();
    // The first write fails: Delete asks, then names the list in SAVE_FAILED, and both rows stay.
    Platform::WriteFaults::FailAfter(0);
    QTest::keyClick(dialog->lst(1), Qt::Key_Delete);
    EXPECT_EQ(boxes, (QStringList{"DEL_TEMP_PROMPT", "'" + list + "' SAVE_FAILED"}));
    EXPECT_EQ(Rows(dialog->lst(1)), (QStringList{"A", "B"}));

    boxes.clear();
    dialog->lst(1)->setCurrentRow(0);
    typed = "Deal";
    // The fault is armed again because Delete used it up; a failed rename names the list and moves
    // no file.
    Platform::WriteFaults::FailAfter(0);
    QTest::keyClick(dialog->lst(1), Qt::Key_F2);
    Platform::WriteFaults::Clear();
    EXPECT_EQ(boxes, (QStringList{"'A' RENAME_FAILED '" + list + "'"}));
    EXPECT_EQ(Rows(dialog->lst(1)), (QStringList{"A", "B"}));
    EXPECT_EQ(List(), "A\r\nB\r\n");
    EXPECT_EQ(Files(), files);
}

// The scheduler's queue that cannot be changed fails a rename or a delete of a queued template
// whole: the box names the queue, and the files, the list, the queue and the run's journal stay
// as they were.
TEST_F(frmPubTemplatesTest, AQueueThatCannotBeChangedIsNamedAndNothingIsHalfDone) {
    Templates({"Offer", "Other"});
    // The run journal is found through the Id in Offer's head file, so the test writes that Id and
    // a journal under it.
    const Mailcore::QueuedRunJournals journals(root.path());
    ASSERT_TRUE(QDir().mkpath(journals.Folder().Path()));
    const QString run = journals.PathOf("offer-id");
    Write(folder + "/head_Offer.dll", "[Head]\r\nId=offer-id\r\n");
    Write(run, "the run of Offer");
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"unreadable",
         [&] {
             Write(queue, "Offer\r\n");
             ASSERT_TRUE(QFile::setPermissions(queue, {}));
         }},
        {"a folder",
         [&] {
             ASSERT_TRUE(QDir().mkpath(queue + "/x"));
         }},
        {"a pipe",
         [&] {
             ASSERT_EQ(::mkfifo(QFile::encodeName(queue).constData(), 0600), 0);
         }},
    };
    auto dialog = Open(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const QStringList files = Files();
        boxes.clear();
        dialog->lst(1)->setCurrentRow(0);
        typed = "Deal";
        // Rename, then Delete of Offer: the rename fails naming the queue, Delete asks and then
        // fails naming the queue, and the list, the files, the head and the journal stay as they
        // were.
        QTest::keyClick(dialog->lst(1), Qt::Key_F2);
        dialog->lst(1)->clearSelection();
        dialog->lst(1)->item(0)->setSelected(true);
        QTest::keyClick(dialog->lst(1), Qt::Key_Delete);
        EXPECT_EQ(boxes, (QStringList{"'Offer' RENAME_FAILED '" + queue + "'", "DEL_TEMP_PROMPT",
                                      "'" + queue + "' SAVE_FAILED"}));
        EXPECT_EQ(Rows(dialog->lst(1)), (QStringList{"Offer", "Other"}));
        EXPECT_EQ(List(), "Offer\r\nOther\r\n");
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(Read(folder + "/head_Offer.dll"), "[Head]\r\nId=offer-id\r\n");
        EXPECT_EQ(Read(run), "the run of Offer");
        // Undoes each kind of spoil, so the next case starts without a queue.
        QDir(queue).removeRecursively();
        QFile::setPermissions(queue, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(queue);
    }
}

// A template list that cannot be read is told in a box that names it and why, in either mode,
// and never shown as no templates: the lists hold no row, nothing is previewed, chosen, deleted
// or renamed, and the list and the template's files stay as they were.
TEST_F(frmPubTemplatesTest, AListThatCannotBeReadIsToldAndNeverShownAsNoTemplates) {
    Templates({"Offer"});
    const QStringList files = {"content_Offer.dll", "head_Offer.dll", "sche_Offer.dll"};
    for (const auto& c : Testing::UnreadableRecord(list)) {
        SCOPED_TRACE(c.what.toStdString());
        c.spoil();
        const auto spoiled = Testing::Identity(list);
        // Both modes are opened on the same spoiled list; each shows one box, no rows and a
        // disabled list.
        for (const bool manage : {false, true}) {
            SCOPED_TRACE(manage);
            boxes.clear();
            auto dialog = Open(manage);
            EXPECT_EQ(boxes, QStringList{c.why + "\n\nTEMP_LIST_UNREAD"});
            const QListWidget* shown = dialog->lst(manage ? 1 : 0);
            EXPECT_EQ(shown->count(), 0);
            EXPECT_FALSE(shown->isEnabled());
            // With no rows, Return, Delete and F2 add no box or prompt and load or choose nothing.
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Delete, Qt::Key_F2})
                QTest::keyClick(dialog.get(), key);
            EXPECT_EQ(boxes.size(), 1);
            EXPECT_TRUE(prompts.isEmpty());
            EXPECT_TRUE(main.loaded.isEmpty());
            EXPECT_TRUE(main.tempName.isEmpty());
            dialog->sbtClose()->click();
        }
        // The template's files still hold "x": nothing was deleted or renamed.
        for (const QString& file : files)
            EXPECT_EQ(Read(folder + u'/' + file), "x") << file.toStdString();
        EXPECT_EQ(Testing::Identity(list), spoiled);
    }
}

TEST_F(frmPubTemplatesTest, TheRememberedTemplateFollowsRenameAndDeleteAndTheCloseBoxRestores) {
    Templates({"Offer", "Other"});
    main.title = "Corvimo - Edit \"Offer\"";
    // The main window edits Offer; renaming it to Deal and closing through the title bar restores
    // Edit under the new name and loads Deal.
    auto renaming = Open(true);
    renaming->lst(1)->setCurrentRow(0);
    typed = "Deal";
    renaming->sbtRename()->click();
    renaming->show();
    renaming->close(); // the close box of the title bar
    EXPECT_EQ(main.title, "Corvimo - Edit \"Deal\"");
    EXPECT_EQ(main.loaded.last(), "Deal");

    auto deleting = Open(true);
    deleting->lst(1)->clearSelection();
    // The last row is Deal, since a renamed line is written last; deleting the edited template
    // makes Close ask for a new message instead of restoring it.
    deleting->lst(1)->item(deleting->lst(1)->count() - 1)->setSelected(true);
    deleting->sbtDel()->click();
    deleting->sbtClose()->click();
    EXPECT_EQ(main.newMessages, 1);
    EXPECT_EQ(main.title, "Corvimo - New Message");
}

TEST_F(frmPubTemplatesTest, CraftedListReachesNoFileOutsideTheFolder) {
    Write(root.filePath("x.dll"), "outside");
    Write(root.filePath("head_x.dll"), "outside");
    // Names with a parent step, a slash and a tab; a rename to Safe and a delete run on row 0
    // three times.
    Write(list, "../x\r\na/b\r\na\tb\r\n");
    auto dialog = Open(true);
    for (int row = 0; row < 3; ++row) {
        dialog->lst(1)->setCurrentRow(0);
        typed = "Safe";
        dialog->sbtRename()->click();
        dialog->lst(1)->clearSelection();
        dialog->lst(1)->item(0)->setSelected(true);
        dialog->sbtDel()->click();
    }
    // The files a "../x" name would reach stay, and the list ends empty.
    EXPECT_TRUE(QFile::exists(root.filePath("x.dll")));
    EXPECT_TRUE(QFile::exists(root.filePath("head_x.dll")));
    EXPECT_EQ(List(), "");
}

TEST_F(frmPubTemplatesTest, LayoutPerModeTipsAndHelp) {
    Templates({"Offer"});
    for (const bool manage : {false, true}) {
        SCOPED_TRACE(manage);
        auto dialog = Open(manage);
        dialog->show();
        // 15 twips to the pixel: the list at 90, 90, 4000 x 5000; the buttons 90 below it,
        // Close ending on its right edge and the mode's buttons leftwards, Help at the left.
        const QRect list = dialog->lst(manage ? 1 : 0)->geometry();
        EXPECT_EQ(list, QRect(6, 6, 266, 333));
        int right = list.right() + 1;
        // Manage mode: Close, Delete, Rename from right to left; open mode: Close, OK; each 6
        // pixels left of the one before.
        const QList<QPushButton*> row =
            manage ? QList<QPushButton*>{dialog->sbtClose(), dialog->sbtDel(), dialog->sbtRename()}
                   : QList<QPushButton*>{dialog->sbtClose(), dialog->sbtOK()};
        for (QPushButton* button : row) {
            EXPECT_EQ(button->geometry().right() + 1, right) << button->text().toStdString();
            EXPECT_EQ(button->y(), list.bottom() + 1 + 6);
            right = button->x() - 6;
        }
        EXPECT_EQ(dialog->sbtHelp()->pos(), QPoint(6, list.bottom() + 1 + 6));
        // The height is the list's bottom, the button's height, and 6 pixels above and below the
        // buttons.
        EXPECT_EQ(dialog->size(),
                  QSize(list.right() + 1 + 6, list.bottom() + 1 + dialog->sbtOK()->height() + 12));
        EXPECT_EQ(Testing::ClippedCaptions(dialog.get()).join(u',').toStdString(), "");
        EXPECT_EQ(dialog->sbtClose()->toolTip(), "sbtClose");
        EXPECT_EQ(dialog->lst(0)->toolTip(), "lst(0)");

        QSignalSpy help(dialog.get(), &Tavrel::FlatDialog::HelpRequested);
        // Both the Help button and F1 ask for help; the second request carries the page name.
        dialog->sbtHelp()->click();
        QTest::keyClick(dialog->lst(manage ? 1 : 0), Qt::Key_F1);
        ASSERT_EQ(help.size(), 2);
        EXPECT_EQ(help.at(1).at(0).toString(), "templates-manager.htm");
    }
}

// Pictures of both modes over a stand-in main window, to be looked at: run under xvfb-run with
// CORVIMO_TEMPLATES_SHOT set to a file name prefix.
TEST_F(frmPubTemplatesTest, ScreenshotsOfBothModes) {
    const QString prefix = qEnvironmentVariable("CORVIMO_TEMPLATES_SHOT");
    if (prefix.isEmpty())
        GTEST_SKIP() << "CORVIMO_TEMPLATES_SHOT not set";
    // Three names of different lengths, so the picture shows how the list fits them.
    Templates({"Monthly newsletter", "Offer 2024", "Invoice reminder"});
    main.window.resize(640, 480);
    main.window.setWindowTitle("Corvimo - New Message");
    main.window.show();
    for (const bool manage : {false, true}) {
        auto dialog = Open(manage);
        dialog->show();
        QElapsedTimer shown;
        shown.start();
        // Events are pumped for half a second so each mode is laid out and painted before the
        // grab.
        while (shown.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(dialog->grab().save(prefix + (manage ? "-manage.png" : "-open.png")));
        dialog->sbtClose()->click();
    }
}

} // namespace

namespace {

// Whatever moves the current row, the main window previews the row it rests on (a row the keys
// pass over is not loaded), and Enter and Delete act on the row it shows.
TEST_F(frmPubTemplatesTest, TheMainWindowPreviewsTheRowTheKeysMoveTo) {
    // Each mode writes the three templates anew and starts with no loads recorded.
    for (const bool manage : {false, true}) {
        SCOPED_TRACE(manage);
        Templates({"Alpha", "Beta", "Gamma"});
        main.loaded.clear();
        auto dialog = Open(manage);
        dialog->show();
        QListWidget* list = dialog->lst(manage ? 1 : 0);
        list->setFocus();
        // Two Down presses pass over Beta: only Gamma, where the row rests, is loaded.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.loaded.last() == "Gamma"; }));
        EXPECT_EQ(main.loaded, (QStringList{"Alpha", "Gamma"}));
        EXPECT_EQ(main.title, "Corvimo - Preview \"Gamma\"");
        // A click on Beta's row previews Beta.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.loaded.last() == "Beta"; }));
        QTest::keyClick(list, Qt::Key_Down);
        // Down to Gamma, then Delete or Return: manage mode loads Gamma, deletes it and previews
        // Beta, its neighbour; open mode hands Gamma over without loading it here.
        QTest::keyClick(list, manage ? Qt::Key_Delete : Qt::Key_Return);
        if (manage) {
            EXPECT_EQ(Rows(list), (QStringList{"Alpha", "Beta"}));
            EXPECT_EQ(main.loaded, (QStringList{"Alpha", "Gamma", "Beta", "Gamma", "Beta"}));
        } else {
            EXPECT_EQ(main.tempName, "Gamma");
            EXPECT_EQ(main.loaded, (QStringList{"Alpha", "Gamma", "Beta"}))
                << "Enter loads the row itself";
        }
    }
}

} // namespace

namespace {

// Delete on a row, then Enter for the question's Yes, as a user does it with the real box:
// one question, one row gone, the list on its neighbour with that template previewed; the
// next Enter asks nothing. Esc then closes the dialog as Close.
TEST_F(frmPubTemplatesTest, DeleteAndEnterDeleteTheChosenRowOnce) {
    Templates({"A", "B", "C", "D"});
    auto dialog = Open(true);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QListWidget* list = dialog->lst(1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentItem()->text(), "B");

    // With no handler the seam shows real boxes; a 0 ms timer presses Return on any active modal
    // message box and counts the questions.
    MessageBoxSeam::SetHandler({});
    int questions = 0;
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [&questions] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++questions;
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    enter.start(0);
    QTest::keyClick(list, Qt::Key_Delete);
    // This Return arrives after the deletion and must not ask or delete again.
    QTest::keyClick(list, Qt::Key_Return);
    enter.stop();

    EXPECT_EQ(questions, 1);
    EXPECT_EQ(List(), "A\r\nC\r\nD\r\n");
    EXPECT_EQ(Rows(list), (QStringList{"A", "C", "D"}));
    ASSERT_NE(list->currentItem(), nullptr);
    // The neighbour C becomes current and selected, and is previewed.
    EXPECT_EQ(list->currentItem()->text(), "C");
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(main.loaded.value(main.loaded.size() - 1), "C");

    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// The last row deleted: the list shows the row before it.
TEST_F(frmPubTemplatesTest, DeletingTheLastRowShowsTheOneBefore) {
    Templates({"A", "B"});
    auto dialog = Open(true);
    QListWidget* list = dialog->lst(1);
    // The current row is the last one; after the delete, A, the row before it, is current and
    // previewed.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Rows(list), QStringList{"A"});
    EXPECT_EQ(list->currentItem()->text(), "A");
    EXPECT_EQ(main.loaded.value(main.loaded.size() - 1), "A");
}

// A name too long for the template's files is refused for its length before any file moves.
TEST_F(frmPubTemplatesTest, ANameTooLongIsRefusedForItsLength) {
    Templates({"A"});
    auto dialog = Open(true);
    // 250 characters: refused with NAME_TOO_LONG, and the list is unchanged.
    typed = QString(250, u'n');
    dialog->sbtRename_Click();
    EXPECT_EQ(boxes, QStringList{"NAME_TOO_LONG"});
    EXPECT_EQ(List(), "A\r\n");
}

} // namespace
