/*
 * Builds the macro sub-menu from the macros file named in DataFolders::Paths, through MenuApplier.
 */
#include "mailcore/widgets/MacroMenu.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/services/MacroStore.h"
#include "mailcore/widgets/MenuApplier.h"

namespace Mailcore {

QList<QAction*> MacroMenu::LoadMacroMenu(QMenu* menim, QAction* placeholder) {
    return MenuApplier::Apply(menim, placeholder,
                              MacroStore(DataFolders::Paths().psMacrosFile).LoadMacroMenu());
}

} // namespace Mailcore
