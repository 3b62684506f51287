/*
 * Connects the hovered signal of every menu, going recursively through sub-menus, to Hovered.
 * Hovered reads the hovered item's text from the menu-tips INI file under the frmPubMain section
 * and shows it in the status panel.
 */
#include "app/shell/MenuHelp.h"

#include "platform/ini/IniFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace Tavrel {

MenuHelp::MenuHelp(StatusPanel panel, QString menuTipsFile, QObject* parent)
    : QObject(parent), panel_(panel), file_(std::move(menuTipsFile)) {}

void MenuHelp::Watch(QMenuBar* bar) {
    for (QAction* item : bar->actions())
        if (item->menu())
            Watch(item->menu());
}

void MenuHelp::Watch(QMenu* menu) {
    connect(menu, &QMenu::hovered, this, &MenuHelp::Hovered);
    for (QAction* item : menu->actions())
        if (item->menu())
            Watch(item->menu());
}

// Sub-menu entries and items with no caption show nothing. The key is the text before the first
// Tab, including any '&', so "&Find...\tF3" would be looked up as "&Find...".
void MenuHelp::Hovered(QAction* item) {
    if (item->menu())
        return;
    const QString key = item->text().section(u'\t', 0, 0);
    if (key.isEmpty())
        return;
    panel_.Show(Platform::IniFile::Read(file_, QStringLiteral("frmPubMain"), key));
}

} // namespace Tavrel
