#pragma once

#include "mailcore/services/CharsetList.h"

#include <QList>

class QAction;
class QComboBox;
class QMenu;

namespace Mailcore {

// Fills the main window's character-set choices from the list: the visible box with the
// captions, the hidden box with the whole entries and the Encoding menu with one radio item per
// caption; the encoding option's caption is marked and shown.
class CharsetListApplier {
public:
    // The menu items, in list order.
    static QList<QAction*> Apply(QComboBox* visible, QComboBox* hidden, QMenu* encodingMenu,
                                 QAction* placeholder, const CharsetList& list,
                                 const QString& encodingOption);
    // The same with the platform's list and the loaded encoding option.
    static QList<QAction*> LoadCharsetList(QComboBox* visible, QComboBox* hidden,
                                           QMenu* encodingMenu, QAction* placeholder);
};

} // namespace Mailcore
