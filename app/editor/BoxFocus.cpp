/*
 * Watches the application's focus changes against a set of controls. Holder maps a focused widget
 * to the first watched control that is it or contains it. The signals fire only when that control
 * changes.
 */
#include "app/editor/BoxFocus.h"

#include <QApplication>
#include <QWidget>

namespace Tavrel {

BoxFocus::BoxFocus(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this, &BoxFocus::FocusChanged);
}

void BoxFocus::Watch(QWidget* control) {
    controls_ << control;
}

// A control that has been destroyed leaves a null QPointer and is skipped.
QWidget* BoxFocus::Holder(QWidget* focus) const {
    for (const QPointer<QWidget>& control : controls_)
        if (control && focus && (focus == control || control->isAncestorOf(focus)))
            return control;
    return nullptr;
}

void BoxFocus::FocusChanged(QWidget* old, QWidget* now) {
    QWidget* left = Holder(old);
    QWidget* entered = Holder(now);
    if (left == entered)
        return;
    if (left)
        Q_EMIT LostFocus(left);
    if (entered)
        Q_EMIT GotFocus(entered);
}

} // namespace Tavrel
