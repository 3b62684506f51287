#pragma once

#include <QList>
#include <QString>

class QObject;
class QStatusBar;
class QWidget;

namespace Fundal {

// How a Qt window names its controls for the language files and the menu helpers:
// - a control's name is its objectName ("txt", "menfs"); a member of a control array also
//   carries the dynamic property "index" (int), and its key is "txt(0)";
// - menu items are named QActions and QMenus; a toolbar's buttons are its actions() in order,
//   separators counted, keyed "tlb.Buttons(1)" upwards;
// - a status bar's panels are its child widgets that carry the dynamic property "panel" (int,
//   from 1), keyed "stb.Panels(1)" upwards.
// Names that start with "qt_" belong to Qt itself and are never controls.
class ControlName {
public:
    static constexpr const char* IndexProperty = "index";
    static constexpr const char* PanelProperty = "panel";

    // Names control as Key reads it back (index >= 0 for a member of a control array) and
    // returns it, so a window can name a control where it creates it.
    template <typename T> static T* Named(T* control, const char* name, int index = -1) {
        Name(control, name, index);
        return control;
    }
    static void Name(QObject* control, const char* name, int index = -1);

    // "name" or "name(index)"; the empty text for an unnamed object.
    static QString Key(const QObject* control);
    // The window's named controls and menu items, in creation order.
    static QList<QObject*> Controls(const QWidget* window);
    // The panels of a status bar, by their number.
    static QList<QWidget*> Panels(const QStatusBar* statusBar);
};

} // namespace Fundal
