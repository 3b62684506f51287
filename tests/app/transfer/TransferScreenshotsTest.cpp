/*
 * Saves pictures of the export and import dialogs to the folder named in CORVIMO_TRANSFER_SHOTS,
 * and skips when that is unset. Before each grab, settle pumps events so the change has painted.
 * The last picture is of an import in progress: a lock on the templates folder holds the import
 * until the lock is released, and the test then waits for the import to end.
 */
#include "app/transfer/frmPubExport.h"
#include "app/transfer/frmPubImport.h"

#include "TransferWindowTest.h"

#include "platform/files/FolderLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class TransferScreenshots : public TransferWindowTest {};

// Pictures of both dialogs for a person to look at, written only when a folder is named.
TEST_F(TransferScreenshots, BothDialogsAndBothImportSources) {
    const QString folder = qEnvironmentVariable("CORVIMO_TRANSFER_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "CORVIMO_TRANSFER_SHOTS not set";
    // Pumps events for 300 ms, in slices of at most 50 ms each, so the shown or changed dialog has
    // laid out and painted before grab.
    const auto settle = [] {
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    Tavrel::frmPubExport exporter(data);
    exporter.txt()->setText("/home/ann/Backups");
    exporter.show();
    settle();
    EXPECT_TRUE(exporter.grab().save(folder + "/export.png"));

    Tavrel::frmPubImport importer(data);
    importer.txt()->setText("/home/ann/Backups");
    importer.show();
    settle();
    EXPECT_TRUE(importer.grab().save(folder + "/import-export-source.png"));
    importer.opt(1)->click();
    importer.txtv3()->setText("/mnt/windows/Program Files/Tavrel");
    settle();
    EXPECT_TRUE(importer.grab().save(folder + "/import-older-version.png"));

    // Running, held at its first template by the folder's lock.
    const QString source = NewFolder("source");
    // One head file gives the import a first template to reach and stop at.
    WriteFile(source + "/KorbData/data/templates/head_Weekly.dll", "[Head]\r\n");
    importer.opt(0)->click();
    importer.txt()->setText(source);
    // Held in a unique_ptr so reset can free the folder before the wait below; while it lives, the
    // import cannot get past its first template.
    auto lock = std::make_unique<Platform::FolderLock>(data.psTemplatesPath);
    // The queued Yes answers the first message box the import raises, so it goes on to run.
    answers.push_back(Platform::MessageBoxSeam::Answer::Yes);
    importer.sbtOK()->click();
    settle();
    EXPECT_TRUE(importer.grab().save(folder + "/import-running.png"));
    // Freeing the lock lets the import finish, and the test ends only once it has.
    lock.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !importer.Importing(); }, 60000));
}

} // namespace
