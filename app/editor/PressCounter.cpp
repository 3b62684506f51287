/*
 * Raises Presses by one for each mouse, touch or tablet press that reaches the filter, and never
 * consumes the event.
 */
#include "app/editor/PressCounter.h"

#include <QEvent>

namespace Tavrel {

bool PressCounter::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        ++Presses;
        break;
    default:
        break;
    }
    return false;
}

} // namespace Tavrel
