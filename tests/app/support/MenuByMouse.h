#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace Testing {

// Opens the bar's menu that holds the item and clicks the item, as a user does with the mouse.
// A busy machine may miss a click on the title: it is clicked again until the menu shows. False
// when the item is in none of the bar's menus or its menu never opened.
inline bool ChooseByMouse(QMenuBar* bar, QAction* item, int patienceMs = 60000) {
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (!menu || !menu->actions().contains(item))
            continue;
        const bool open = QTest::qWaitFor(
            [&] {
                if (!menu->isVisible())
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
                return QTest::qWaitForWindowExposed(menu, 1000);
            },
            patienceMs);
        if (!open)
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return true;
    }
    return false;
}

} // namespace Testing
