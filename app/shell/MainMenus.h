#pragma once

#include <QHash>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace Tavrel {

// The main window's seven menus with every item, sub-menu, separator and shortcut. Items are
// named QActions (a menu array's items carry an index), so the language files reach them.
class MainMenus {
public:
    explicit MainMenus(QMenuBar* bar);

    // The item or sub-menu's action by key: "menfs", "menosh(1)".
    QAction* Item(const QString& key) const;
    QMenu* Menu(const QString& name) const;

private:
    QMenu* AddMenu(QMenu* parent, const QString& name, const QString& caption);
    void Build(QMenu* menu, const char* const* entries);
    static QActionGroup* RadioGroup(QMenu* menu);

    QMenuBar* bar_;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
};

} // namespace Tavrel
