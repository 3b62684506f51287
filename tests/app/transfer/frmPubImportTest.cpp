#include "app/transfer/frmPubImport.h"
#include "tests/support/PollWait.h"

#include "app/DialogRegistry.h"
#include "app/transfer/DataSetList.h"
#include "tests/app/support/FakeMainWindow.h"

#include "TransferWindowTest.h"

#include "mailcore/data/UserSettings.h"
#include "platform/files/FolderLock.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"

#include <algorithm>
#include <sys/syscall.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

using Platform::MessageBoxSeam;
using Tavrel::frmPubImport;

namespace {

class frmPubImportTest : public TransferWindowTest {
protected:
    void SetUp() override {
        TransferWindowTest::SetUp();
        // The export holds a single macros record, which the live macros file must equal after any
        // successful import; the older installation gets only a prompts file under its data
        // folder.
        WriteFile(source + "/KorbData/data/macros.dll", "{Imported}\tyes\tMine\tU\r\n");
        WriteFile(older + "/data/prompts.dll", "old@example.org\r\n");
        window = std::make_unique<frmPubImport>(data);
        window->show();
    }

    void WaitForImport() const {
        // Polls for up to a minute; a failed ASSERT here returns only from this helper, so the
        // calling test goes on with the failure already recorded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Importing(); }, 60000));
    }

    std::unique_ptr<frmPubImport> window;
    QString source = NewFolder("source");
    QString older = NewFolder("Tavrel v3");
};

TEST_F(frmPubImportTest, OpensOnTheExportSource) {
    EXPECT_EQ(window->windowTitle(), "Import Data");
    EXPECT_EQ(window->opt(0)->text(), "Select an &Exported Folder to Import");
    EXPECT_EQ(window->opt(1)->text(), "&Import from Tavrel v3.xx");
    EXPECT_TRUE(window->opt(0)->isChecked());
    EXPECT_TRUE(window->sbtOpen()->isEnabled());
    EXPECT_FALSE(window->sbtv3()->isEnabled());
    EXPECT_TRUE(window->txt()->text().isEmpty());
    EXPECT_TRUE(window->txtv3()->text().isEmpty());
    // All ten data-set rows start ticked, and sbtv3 stays disabled while the export source is the
    // selected one.
    EXPECT_EQ(window->lst()->Ticked().size(), 10);
    EXPECT_EQ(window->opt(1)->toolTip(), "opt(1)");
    const QRect cancel = window->sbtCancel()->geometry();
    EXPECT_EQ(window->size(), QSize(cancel.right() + 1 + 6, cancel.bottom() + 1 + 6));
}

TEST_F(frmPubImportTest, ChoosingASource) {
    QDir().mkpath(older + "/../plain");
    // A sibling of the older folder holding nothing; cleanPath removes the "/.." so the path is
    // one a chooser would return.
    const QString plain = QDir::cleanPath(older + "/../plain");
    const struct {
        int option;
        QString answer;
        QString txt;
        QString txtv3;
        QStringList boxes;
    } steps[] = {
        {0, source + "/KorbData", source, "", {}},
        {0, plain, source, "", {"NO_EXPORTED_DATA"}},
        {0, "", source, "", {}},
        {1, older + "/data", source, older, {}},
        {1, plain, source, older, {"NO_V3_DATA"}},
        {1, older, source, older, {}},
    };
    // Choosing the exported folder itself sets the path to the folder that holds it, and the older
    // installation's data folder sets the installation folder, so both forms are accepted. Folders
    // holding neither are refused with a box, a cancel keeps the path, and each path box keeps its
    // own value while the other source is used.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.answer.toStdString());
        window->opt(step.option)->click();
        folders.push_back(step.answer);
        (step.option == 0 ? window->sbtOpen() : window->sbtv3())->click();
        EXPECT_EQ(window->txt()->text(), step.txt);
        EXPECT_EQ(window->txtv3()->text(), step.txtv3);
        EXPECT_EQ(TakeBoxes(), step.boxes);
    }
    EXPECT_EQ(chooserTitles.first(), "Select an Exported Folder to Import");
    EXPECT_EQ(chooserTitles.last(), "Select the Installation Path of Tavrel v3.xx");
}

TEST_F(frmPubImportTest, AnExportInAnotherLetterCaseIsFound) {
    const QString windowsCopy = NewFolder("copy");
    // A lower-case export folder is still found, so the search ignores letter case.
    QDir().mkpath(windowsCopy + "/korbdata");
    folders.push_back(windowsCopy);
    window->sbtOpen()->click();
    EXPECT_EQ(window->txt()->text(), windowsCopy);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(frmPubImportTest, EachSourceNeedsItsOwnPathAndTheQuestionBeforeReplacing) {
    folders.push_back(source);
    window->sbtOpen()->click();
    // With the older source selected and its path empty, OK asks for a path even though the export
    // path is filled.
    window->opt(1)->click();
    window->sbtOK()->click();
    EXPECT_EQ(TakeBoxes(), QStringList{"SELECT_PATH"});

    window->opt(0)->click();
    const QByteArray macros = Read(data.psMacrosFile);
    // Neither No nor Cancel to the replace question touches the live macros file.
    for (const auto answer : {MessageBoxSeam::Answer::No, MessageBoxSeam::Answer::Cancel}) {
        answers.push_back(answer);
        window->sbtOK()->click();
        EXPECT_EQ(TakeBoxes(), QStringList{"REPLACE_DATA"});
        EXPECT_EQ(Read(data.psMacrosFile), macros);
    }
    answers.push_back(MessageBoxSeam::Answer::Yes);
    window->sbtOK()->click();
    WaitForImport();
    EXPECT_EQ(TakeBoxes(), (QStringList{"REPLACE_DATA", "IMPORT_SUCC"}));
    EXPECT_EQ(Read(data.psMacrosFile), "{Imported}\tyes\tMine\tU\r\n");
    EXPECT_FALSE(window->isVisible()); // its work done, the dialog closes
    // The path box keeps the source after the dialog has closed.
    EXPECT_EQ(window->txt()->text(), source);
}

TEST_F(frmPubImportTest, AFailedCopyIsNoSuccess) {
    folders.push_back(source);
    window->sbtOpen()->click();
    // A folder stands where the import must read a file, so the import fails after Yes.
    QDir().mkpath(source + "/KorbData/data/smtp.dll"); // a folder where a file belongs
    answers.push_back(MessageBoxSeam::Answer::Yes);
    window->sbtOK()->click();
    WaitForImport();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].style, MessageBoxSeam::Style::Exclamation);
    EXPECT_EQ(boxes[1].text.split('\n').value(0), "IMPORT_FAILED");
    // The third line of the failure box is StoredFile's own refusal text for that path, read as a
    // record.
    EXPECT_EQ(boxes[1].text.split('\n').value(2),
              Platform::StoredFile::Refusal(source + "/KorbData/data/smtp.dll",
                                            Platform::StoredFile::Kind::Record));
}

// The keys act as they go down, with the focus in the path box: the letter never reaches it.
TEST_F(frmPubImportTest, AltKeysSelectTheSourceOnPress) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->txt()->setFocus();
    QTest::keyClicks(window->txt(), "/data");
    QTest::keyPress(window->txt(), Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(window->opt(1)->isChecked());
    EXPECT_TRUE(window->sbtv3()->isEnabled());
    EXPECT_FALSE(window->sbtOpen()->isEnabled());
    // Alt let go before the letter: the release changes nothing.
    QTest::keyRelease(window->txt(), Qt::Key_I, Qt::NoModifier);
    EXPECT_TRUE(window->opt(1)->isChecked());
    // Alt+E selects the export source again, and the path box still holds only what was typed.
    QTest::keyClick(window->txt(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(window->opt(0)->isChecked());
    EXPECT_FALSE(window->sbtv3()->isEnabled());
    EXPECT_EQ(window->txt()->text(), "/data");

    QSignalSpy help(window.get(), &frmPubImport::HelpRequested);
    Key(window.get(), Qt::Key_F1);
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.at(0).at(0).toString(), "import-data.htm");
    window->txt()->clear();
    // Enter with an empty path box asks for a path.
    Key(window.get(), Qt::Key_Enter);
    EXPECT_EQ(TakeBoxes(), QStringList{"SELECT_PATH"});
}

// A path typed into the box, blanks around it, is the source as a chosen one is: the folder
// holding the export, or the exported folder itself. A folder holding none is said plainly
// before anything is asked.
TEST_F(frmPubImportTest, ATypedPathIsTheSource) {
    const QString plain = NewFolder("plain");
    const struct {
        QString typed;
        QStringList boxes;
    } cases[] = {
        {" " + source + " ", {"REPLACE_DATA", "IMPORT_SUCC"}},
        {source + "/KorbData", {"REPLACE_DATA", "IMPORT_SUCC"}},
        {source + "/KorbData/", {"REPLACE_DATA", "IMPORT_SUCC"}},
        {plain, {"NO_EXPORTED_DATA"}},
        {source + "/KorbData/data", {"NO_EXPORTED_DATA"}},
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Emptying the live macros file first makes each case show on its own whether it imported.
        WriteFile(data.psMacrosFile, "");
        window->txt()->clear();
        window->txt()->setFocus();
        QTest::keyClicks(window->txt(), c.typed);
        EXPECT_EQ(window->txt()->text(), c.typed);
        // The Yes is queued for every case; cases refused before any question leave it unused, and
        // clearing answers afterwards keeps it from answering a later case.
        answers.push_back(MessageBoxSeam::Answer::Yes);
        QTest::keyClick(window->txt(), Qt::Key_Return);
        // Returns at once when no import was started, since Importing() is then already false.
        WaitForImport();
        EXPECT_EQ(TakeBoxes(), c.boxes);
        answers.clear();
        // Only the cases that showed the question and the success box may have replaced the
        // emptied macros file.
        EXPECT_EQ(Read(data.psMacrosFile),
                  c.boxes.size() == 2 ? "{Imported}\tyes\tMine\tU\r\n" : "");
    }
}

// The system call a thread of this process named name is blocked in, or -1.
long BlockedIn(const char* name) {
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        QFile call("/proc/self/task/" + task + "/syscall");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name &&
            call.open(QIODevice::ReadOnly))
            return call.readAll().split(' ').value(0).toLong();
    }
    return -1;
}

// While an import runs (held at its first template by the templates folder's lock, as a reader
// of that template would hold it), the dialog answers the user's keys and starts nothing new;
// closing it, as the program's exit does, waits only for the template in hand: that one comes
// in whole, nothing after it begins, and no box is shown.
TEST_F(frmPubImportTest, AnswersWhileImportingAndClosesAfterTheTemplateInHand) {
    // Three templates, each with a head and a content file, plus a list naming them in order, so
    // an import that stops after the first leaves a visible boundary.
    const QString k = source + "/KorbData/data/templates/";
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        WriteFile(k + "head_" + name + ".dll", QByteArray("[Head]\r\nTo=") + name + "@x.org\r\n");
        WriteFile(k + "content_" + name + ".dll", QByteArray("body ") + name);
    }
    WriteFile(k + "templates.dll", "Alpha\r\nBeta\r\nGamma\r\n");
    const QByteArray macros = Read(data.psMacrosFile);
    const QByteArray list = Read(data.psTemplatesFile);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    folders.push_back(source);
    window->sbtOpen()->click();
    // The test holds the templates folder's lock itself, so the import thread waits for it at the
    // first template.
    auto lock = std::make_unique<Platform::FolderLock>(data.psTemplatesPath);
    ASSERT_TRUE(lock->IsHeld());
    answers.push_back(MessageBoxSeam::Answer::Yes);
    Key(window.get(), Qt::Key_Enter);
    ASSERT_TRUE(window->Importing());
    // Waits until the thread named "import" is actually sitting in flock, so the keys below arrive
    // while the import is truly held.
    ASSERT_TRUE(QTest::qWaitFor([] { return BlockedIn("import") == SYS_flock; }, 60000));

    QSignalSpy help(window.get(), &frmPubImport::HelpRequested);
    Key(window.get(), Qt::Key_F1);
    EXPECT_EQ(help.count(), 1);
    Key(window.get(), Qt::Key_Enter); // no second import
    QTest::keyClick(window.get(), Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(window->opt(0)->isChecked());
    EXPECT_EQ(TakeBoxes(), QStringList{"REPLACE_DATA"});

    // Closing does not hide the dialog while the import is held; releasing the lock lets the
    // template in hand finish, and only then does the dialog go.
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Importing());
    lock.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 60000));
    EXPECT_FALSE(window->Importing());
    const QString t = data.psTemplatesPath + "/";
    // The stored head has to begin with the source head, while the content is copied exactly; the
    // list gains only Alpha, and neither Beta nor Gamma nor the macros arrive.
    EXPECT_TRUE(Read(t + "head_Alpha.dll").startsWith(Read(k + "head_Alpha.dll")));
    EXPECT_EQ(Read(t + "content_Alpha.dll"), "body Alpha");
    EXPECT_EQ(Read(data.psTemplatesFile), list + "Alpha\r\n");
    EXPECT_FALSE(QFileInfo::exists(t + "head_Beta.dll"));
    EXPECT_FALSE(QFileInfo::exists(t + "head_Gamma.dll"));
    EXPECT_EQ(Read(data.psMacrosFile), macros);
    // Not even a success or failure box follows an import cut short by closing.
    EXPECT_TRUE(TakeBoxes().isEmpty());
}

// Opened from the File menu, each dialog's Help hands its page under the user's help base
// address to the desktop's opener.
TEST_F(TransferWindowTest, FileMenuOpensBothDialogsWithTheirHelpPages) {
    const QString bin = NewFolder("bin");
    const QString opened = home.path() + "/opened.txt";
    WriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened.toUtf8() + "'\n");
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    QDir().mkpath(QFileInfo(Mailcore::UserSettings::FilePath()).path());
    ASSERT_TRUE(Platform::IniFile::Write(Mailcore::UserSettings::FilePath(), "Settings", "HelpBase",
                                         "https://help.example/korb/"));

    Testing::FakeMainWindow main;
    Tavrel::DialogRegistry registry(main);
    Tavrel::RegisterDialogs(registry);
    for (const auto dialog : {Tavrel::Dialog::Export, Tavrel::Dialog::Import}) {
        // Show runs the dialog modally and returns only once it closes, so the clicks are queued
        // first and run after the dialog's event loop starts; an ASSERT failure inside the lambda
        // only leaves the lambda.
        QTimer::singleShot(0, [] {
            auto* shown = qobject_cast<Tavrel::TransferDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            shown->sbtHelp()->click();
            shown->sbtCancel()->click();
        });
        registry.Show(dialog);
    }
    qputenv("PATH", path);
    QElapsedTimer waited;
    waited.start();
    // Each opener runs as its own process, so the file is polled until it holds two lines or the
    // busy-machine limit runs out.
    while (Read(opened).count('\n') < 2 && waited.elapsed() < Testing::BusyMachineMs)
        QTest::qWait(50);
    // Each page is opened by a program of its own; they may finish in either order.
    QList<QByteArray> pages = Read(opened).split('\n');
    // The trailing newline leaves an empty last element, which sorts first, ahead of the two
    // addresses.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, QList<QByteArray>({"", "https://help.example/korb/export-data.htm",
                                        "https://help.example/korb/import-data.htm"}));
}

} // namespace
