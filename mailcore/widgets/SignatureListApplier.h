#pragma once

#include "mailcore/services/SignatureStore.h"

#include <QList>

#include <functional>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace Mailcore {

// Fills the options dialog's signature list and the main window's signature menu.
class SignatureListApplier {
public:
    using ShowSignature = std::function<void(QTreeWidgetItem* row)>;

    // The list gets one row per name, the default's in bold; showFirst runs with the first row
    // when there is one, so the dialog shows that signature. Returns the new menu entries.
    static QList<QAction*> Apply(QTreeWidget* list, QMenu* menu, QAction* placeholder,
                                 const SignatureListData& data, const ShowSignature& showFirst);
    // The same with the data folder's signatures and the loaded default signature.
    static QList<QAction*> LoadSignatureList(QTreeWidget* list, QMenu* menu, QAction* placeholder,
                                             const ShowSignature& showFirst);
    // The signature a menu entry inserts: its caption without " (default)".
    static QString NameOf(const QAction* entry);
};

} // namespace Mailcore
