/*
 * Gathers the visible labels, buttons, combo boxes and line edits that have a control key, then
 * checks each label and radio button against all the others. Rectangles are mapped into frame
 * coordinates, so controls in different rows compare. Each overlap is reported as "first/second"
 * with a label or radio button first, so two overlapping labels give both orders.
 */
#pragma once

#include "foundation/ControlName.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

namespace Testing {

// Captioned controls of the message frame's rows that share space with another control there.
inline QStringList Overlapping(const QWidget* frame) {
    QList<const QWidget*> controls;
    for (const QWidget* w : frame->findChildren<QWidget*>()) {
        const bool leaf = qobject_cast<const QLabel*>(w) ||
                          qobject_cast<const QAbstractButton*>(w) ||
                          qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w);
        // Children of a combo box, such as the line edit of an editable one, lie inside it by
        // design and are left out.
        if (leaf && w->isVisible() && !Fundal::ControlName::Key(w).isEmpty() &&
            !qobject_cast<const QComboBox*>(w->parentWidget()))
            controls << w;
    }
    QStringList found;
    for (const QWidget* a : controls) {
        if (!qobject_cast<const QLabel*>(a) && !qobject_cast<const QRadioButton*>(a))
            continue;
        const QRect ra(a->mapTo(frame, QPoint()), a->size());
        for (const QWidget* b : controls)
            if (b != a && ra.intersects(QRect(b->mapTo(frame, QPoint()), b->size())))
                found << Fundal::ControlName::Key(a) + u'/' + Fundal::ControlName::Key(b);
    }
    return found;
}

} // namespace Testing
