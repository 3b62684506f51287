#pragma once

#include "foundation/ControlName.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace Testing {

// The visible named controls of a shown window whose caption needs more width than the control
// has: labels, check boxes, option buttons and buttons, by their control key.
inline QStringList ClippedCaptions(const QWidget* window) {
    QStringList clipped;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool captioned =
            (qobject_cast<QLabel*>(control) && !static_cast<QLabel*>(control)->wordWrap()) ||
            qobject_cast<QAbstractButton*>(control);
        const QString key = Fundal::ControlName::Key(control);
        // A push button's size hint has a style minimum beyond its caption.
        auto* button = qobject_cast<QPushButton*>(control);
        const int needed =
            button ? button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() +
                         button->iconSize().width() * !button->icon().isNull() + 4
                   : control->sizeHint().width();
        if (captioned && !key.isEmpty() && control->isVisible() && control->width() < needed)
            clipped << key + u' ' + QString::number(control->width()) + u'<' +
                           QString::number(needed);
    }
    return clipped;
}

} // namespace Testing
