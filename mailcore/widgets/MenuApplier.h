#pragma once

#include <QList>
#include <QStringList>

class QAction;
class QMenu;

namespace Mailcore {

// Rebuilds a sub-menu whose entries are made at run time (signatures, macros): the entries
// made by an earlier call go, one action per caption is added in order, the design-time
// placeholder shows only while there is no entry, and the menu is disabled without entries.
class MenuApplier {
public:
    // The new actions, in caption order, for the caller to connect.
    static QList<QAction*> Apply(QMenu* menu, QAction* placeholder, const QStringList& captions);
};

} // namespace Mailcore
