/*
 * Shows a hovered button's tool tip in a label, and puts the label's first text back when the
 * mouse enters or moves over any surface, the label among them.
 */
#include "app/settings/HoverHints.h"

#include <QEvent>
#include <QLabel>

namespace Tavrel {

namespace {

constexpr auto ButtonProperty = "hoverHintButton";

} // namespace

HoverHints::HoverHints(QLabel* label) : QObject(label), label_(label), resting_(label->text()) {
    AddSurface(label);
}

void HoverHints::AddButton(QWidget* button) {
    // The property tells buttons from surfaces inside the one shared event filter.
    button->setProperty(ButtonProperty, true);
    button->installEventFilter(this);
}

void HoverHints::AddSurface(QWidget* surface) {
    // Moving over a surface sends no Enter when the mouse comes from one of its children.
    surface->setMouseTracking(true);
    surface->installEventFilter(this);
}

bool HoverHints::eventFilter(QObject* watched, QEvent* event) {
    const bool button = watched->property(ButtonProperty).toBool();
    if (button && event->type() == QEvent::Enter)
        label_->setText(static_cast<QWidget*>(watched)->toolTip());
    else if (!button && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
        label_->setText(resting_);
    // The base filter returns false, so every event still reaches its widget.
    return QObject::eventFilter(watched, event);
}

} // namespace Tavrel
