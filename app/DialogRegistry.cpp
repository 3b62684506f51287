#include "app/DialogRegistry.h"

#include "app/macros/MacroDialogs.h"
#include "app/recipients/RecipientDialogs.h"
#include "app/settings/frmPubOptions.h"
#include "app/transfer/TransferDialogs.h"

namespace Tavrel {

void DialogRegistry::Show(Dialog dialog, int page) {
    const auto found = showers_.find(dialog);
    if (found != showers_.end())
        found->second(main_, page);
}

void RegisterDialogs(DialogRegistry& registry) {
    registry.Register(Dialog::Options, &frmPubOptions::ShowModal);
    registry.Register(Dialog::SelectRecipients, ShowSelectRecipients);
    registry.Register(Dialog::SaveRecipients, ShowSaveRecipients);
    registry.Register(Dialog::PromptManager, ShowPromptManager);
    registry.Register(Dialog::Macros, ShowMacros);
    registry.Register(Dialog::Export, [](MainWindowServices& main, int) { ShowExport(main); });
    registry.Register(Dialog::Import, [](MainWindowServices& main, int) { ShowImport(main); });
}

} // namespace Tavrel
