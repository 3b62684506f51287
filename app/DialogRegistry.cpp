#include "app/DialogRegistry.h"

#include "app/settings/frmPubOptions.h"

namespace Tavrel {

void DialogRegistry::Show(Dialog dialog, int page) {
    const auto found = showers_.find(dialog);
    if (found != showers_.end())
        found->second(main_, page);
}

void RegisterDialogs(DialogRegistry& registry) {
    registry.Register(Dialog::Options, &frmPubOptions::ShowModal);
}

} // namespace Tavrel
