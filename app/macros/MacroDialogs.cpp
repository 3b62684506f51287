/*
 * Runs the macros manager on the macros file, and only once the dialog is destroyed has the main
 * window rebuild its macro menu from that file.
 */
#include "app/macros/MacroDialogs.h"

#include "app/MainWindowServices.h"
#include "app/macros/frmPubMacro.h"
#include "mailcore/data/DataFolders.h"

namespace Tavrel {

void ShowMacros(MainWindowServices& main, int) {
    {
        frmPubMacro dialog(main.Window(), Mailcore::DataFolders::Paths().psMacrosFile);
        OpenHelpInBrowser(dialog);
        dialog.exec();
    }
    main.RebuildMacroMenu();
}

} // namespace Tavrel
