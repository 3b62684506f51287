/*
 * Drives one status label from a single event filter installed on two kinds of widget. Buttons are
 * marked by a dynamic property and put their tool tip in the label on Enter. Surfaces, the label
 * itself among them, restore the text captured at construction on Enter or mouse move.
 */
#include "app/settings/StatusLabelHints.h"

#include <QEvent>
#include <QLabel>

namespace Tavrel {

namespace {

constexpr auto ButtonProperty = "hoverHintButton";

} // namespace

StatusLabelHints::StatusLabelHints(QLabel* label)
    : QObject(label), label_(label), resting_(label->text()) {
    AddSurface(label);
}

void StatusLabelHints::AddButton(QWidget* button) {
    button->setProperty(ButtonProperty, true);
    button->installEventFilter(this);
}

void StatusLabelHints::AddSurface(QWidget* surface) {
    // Moving over a surface sends no Enter when the mouse comes from one of its children.
    surface->setMouseTracking(true);
    surface->installEventFilter(this);
}

bool StatusLabelHints::eventFilter(QObject* watched, QEvent* event) {
    // The property, not the event, tells the two kinds apart, since this one filter serves both.
    const bool button = watched->property(ButtonProperty).toBool();
    if (button && event->type() == QEvent::Enter)
        label_->setText(static_cast<QWidget*>(watched)->toolTip());
    else if (!button && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
        label_->setText(resting_);
    return QObject::eventFilter(watched, event);
}

} // namespace Tavrel
