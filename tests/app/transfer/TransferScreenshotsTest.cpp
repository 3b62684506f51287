#include "app/transfer/frmPubExport.h"
#include "app/transfer/frmPubImport.h"

#include "TransferWindowTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>

namespace {

class TransferScreenshots : public TransferWindowTest {};

// Pictures of both dialogs for a person to look at, written only when a folder is named.
TEST_F(TransferScreenshots, BothDialogsAndBothImportSources) {
    const QString folder = qEnvironmentVariable("CORVIMO_TRANSFER_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "CORVIMO_TRANSFER_SHOTS not set";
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
}

} // namespace
