/*
 * Fills the registry with a shower per dialog and sends Show to the one registered. The templates
 * and schedule showers here build their dialog on the stack, connect its Help signal to OpenHelp
 * and run it with exec, so Show returns only once the dialog closes. The schedule shower holds a
 * reference to the registry, which must therefore outlive any dialog it shows.
 */
#include "app/DialogRegistry.h"

#include "app/macros/MacroDialogs.h"
#include "app/recipients/RecipientDialogs.h"
#include "app/settings/frmPubOptions.h"
#include "app/templates/frmPubSchedule.h"
#include "app/templates/frmPubTemplates.h"
#include "app/transfer/TransferDialogs.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/UserSettings.h"
#include "platform/process/ProcessLauncher.h"

namespace Tavrel {

namespace {

// A dialog's Help request opens the page after the help base address.
void OpenHelp(const QString& page) {
    // The base is read at every request, so a changed setting applies without reopening the
    // dialog.
    Platform::ProcessLauncher::Open(Mailcore::UserSettings::Value(QStringLiteral("HelpBase")) +
                                    page);
}

void ShowTemplates(MainWindowServices& main, int) {
    const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
    frmPubTemplates dialog(main, paths.psTemplatesPath, paths.psTemplatesFile, paths.QueuesFile);
    QObject::connect(&dialog, &frmPubTemplates::HelpRequested, &OpenHelp);
    dialog.exec();
}

void ShowSchedule(DialogRegistry& registry, MainWindowServices& main) {
    const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
    frmPubSchedule dialog(main, paths.psTemplatesPath, paths.psTemplatesFile,
                          [&registry] { registry.Show(Dialog::Options, 4); });
    QObject::connect(&dialog, &frmPubSchedule::HelpRequested, &OpenHelp);
    dialog.exec();
}

} // namespace

void DialogRegistry::Show(Dialog dialog, int page) {
    const auto found = showers_.find(dialog);
    // A dialog with no shower does nothing here; Available reports the same case beforehand.
    if (found != showers_.end())
        found->second(main_, page);
}

void RegisterDialogs(DialogRegistry& registry) {
    registry.Register(Dialog::Options, &frmPubOptions::ShowModal);
    registry.Register(Dialog::SelectRecipients, ShowSelectRecipients);
    registry.Register(Dialog::SaveRecipients, ShowSaveRecipients);
    registry.Register(Dialog::PromptManager, ShowPromptManager);
    registry.Register(Dialog::Macros, ShowMacros);
    // Export and Import take no page, so these lambdas drop it.
    registry.Register(Dialog::Export, [](MainWindowServices& main, int) { ShowExport(main); });
    registry.Register(Dialog::Import, [](MainWindowServices& main, int) { ShowImport(main); });
    registry.Register(Dialog::Templates, &ShowTemplates);
    registry.Register(Dialog::Schedule,
                      [&registry](MainWindowServices& main, int) { ShowSchedule(registry, main); });
}

} // namespace Tavrel
