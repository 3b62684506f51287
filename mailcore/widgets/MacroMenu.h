#pragma once

#include <QList>

class QAction;
class QMenu;

namespace Mailcore {

// The main window's macro sub-menu, built from the data folder's macros file.
class MacroMenu {
public:
    // Tops the macros file up with the default lines when it holds too few, then gives the
    // sub-menu one item per listed macro, in file order; the new items are returned for the
    // caller to connect.
    static QList<QAction*> LoadMacroMenu(QMenu* menim, QAction* placeholder);
};

} // namespace Mailcore
