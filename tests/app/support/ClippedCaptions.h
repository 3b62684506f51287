#pragma once

#include "foundation/ControlName.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace Testing {

// The visible named controls of a shown window whose caption needs more width than the control
// has: labels, check boxes, option buttons and buttons, by their control key; a label that wraps
// its words needs the height of its lines.
inline QStringList ClippedCaptions(const QWidget* window) {
    QStringList clipped;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(control);
        const QString key = Fundal::ControlName::Key(control);
        if (key.startsWith(u"qt_"))
            continue;
        if (label && label->wordWrap()) {
            const int high = label->heightForWidth(label->width());
            if (!key.isEmpty() && label->isVisible() && label->height() < high)
                clipped << key + u" height " + QString::number(label->height()) + u'<' +
                               QString::number(high);
            continue;
        }
        const bool captioned = label || qobject_cast<QAbstractButton*>(control);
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
