#pragma once

#include "app/shell/StatusPanel.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace Tavrel {

// The status-bar help of the menu items: the item under the keyboard or mouse shows its text
// from menutips.dll, keyed by its caption up to the first Tab. Menus filled at run time are
// covered, as the hover is watched on the menus, not on their items.
class MenuHelp : public QObject {
    Q_OBJECT
public:
    MenuHelp(StatusPanel panel, QString menuTipsFile, QObject* parent = nullptr);

    // Every menu of the bar, sub-menus included.
    void Watch(QMenuBar* bar);
    void Watch(QMenu* menu);
    void Hovered(QAction* item);

private:
    StatusPanel panel_;
    QString file_;
};

} // namespace Tavrel
