/*
 * Opens the export or import dialog modally over the main window, given the data folder paths. Its
 * HelpRequested is routed to OpenHelp, which appends the page to the HelpBase user setting and
 * opens the result through the process launcher.
 */
#include "app/transfer/TransferDialogs.h"

#include "app/MainWindowServices.h"
#include "app/transfer/frmPubExport.h"
#include "app/transfer/frmPubImport.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/UserSettings.h"
#include "platform/process/ProcessLauncher.h"

namespace Tavrel {
namespace {

void OpenHelp(const QString& page) {
    Platform::ProcessLauncher::Open(Mailcore::UserSettings::Value(QStringLiteral("HelpBase")) +
                                    page);
}

template <typename Dialog> void ShowModal(MainWindowServices& main) {
    Dialog dialog(Mailcore::DataFolders::Paths(), main.Window());
    QObject::connect(&dialog, &TransferDialog::HelpRequested, &OpenHelp);
    // Blocks until the dialog closes. The dialog lives on the stack and goes when ShowModal
    // returns.
    dialog.exec();
}

} // namespace

void ShowExport(MainWindowServices& main) {
    ShowModal<frmPubExport>(main);
}

void ShowImport(MainWindowServices& main) {
    ShowModal<frmPubImport>(main);
}

} // namespace Tavrel
