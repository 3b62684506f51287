/*
 * Shows a hint in the status panel as the pointer enters or moves over a watched control. Watch
 * stores the control's rule as a dynamic property and makes this object its event filter, and
 * eventFilter reads that rule back on each Enter or MouseMove. No event is ever consumed, so each
 * control still gets its own.
 */
#include "app/shell/HoverHints.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace Tavrel {

namespace {

constexpr auto RuleProperty = "hoverRule";

// A move the pointed-at child did not take reaches its parents too; only the innermost watched
// control under the pointer answers it.
bool Innermost(const QWidget* control, const QEvent* event) {
    if (event->type() != QEvent::MouseMove)
        return true;
    const QPoint at = static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
    // The search goes up from the widget under the pointer, and the first one that carries a rule
    // decides; if none carries one, the event passes.
    for (const QWidget* w = QApplication::widgetAt(at); w; w = w->parentWidget())
        if (w->property(RuleProperty).isValid())
            return w == control;
    return true;
}

} // namespace

HoverHints::HoverHints(StatusPanel panel, QObject* parent) : QObject(parent), panel_(panel) {}

void HoverHints::Watch(QWidget* control, Rule rule) {
    control->setProperty(RuleProperty, int(rule));
    // Without tracking, moves would arrive only while a mouse button is held.
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

bool HoverHints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (!Innermost(control, event))
        return false;
    const auto rule = Rule(control->property(RuleProperty).toInt());
    if (rule == Rule::Ready) {
        panel_.Ready();
        return false;
    }
    panel_.Hint(control->toolTip());
    if (rule == Rule::PaletteHint)
        control->setCursor(Qt::PointingHandCursor);
    return false;
}

} // namespace Tavrel
