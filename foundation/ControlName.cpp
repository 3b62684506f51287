/*
 * Gives controls a name and an optional index property, so that Key can tell array members apart
 * as "name(index)". Controls collects named descendants but leaves out Qt's own "qt_" objects.
 * Panels lists the direct status-bar children tagged with a panel number, in order of that number.
 */
#include "foundation/ControlName.h"

#include <QStatusBar>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace Fundal {

void ControlName::Name(QObject* control, const char* name, int index) {
    control->setObjectName(QLatin1String(name));
    // A negative index sets no property, so Key gives the bare name.
    if (index >= 0)
        control->setProperty(IndexProperty, index);
}

QString ControlName::Key(const QObject* control) {
    const QString name = control->objectName();
    const QVariant index = control->property(IndexProperty);
    if (name.isEmpty() || !index.isValid())
        return name;
    // For example, name "Text1" with index 2 gives "Text1(2)".
    return name + QLatin1Char('(') + QString::number(index.toInt()) + QLatin1Char(')');
}

QList<QObject*> ControlName::Controls(const QWidget* window) {
    QList<QObject*> controls = window->findChildren<QObject*>();
    controls.removeIf([](const QObject* o) {
        return o->objectName().isEmpty() || o->objectName().startsWith(QLatin1String("qt_"));
    });
    return controls;
}

QList<QWidget*> ControlName::Panels(const QStatusBar* statusBar) {
    QList<QWidget*> panels = statusBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    panels.removeIf([](const QWidget* w) { return !w->property(PanelProperty).isValid(); });
    // The stable sort keeps panels with equal numbers in the order findChildren gave them.
    std::stable_sort(panels.begin(), panels.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(PanelProperty).toInt() < b->property(PanelProperty).toInt();
    });
    return panels;
}

} // namespace Fundal
