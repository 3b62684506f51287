#include "app/editor/InputHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace Tavrel {

InputHold::InputHold(QWidget* area, QObject* parent) : QObject(parent), m_Area(area) {}

InputHold::~InputHold() {
    Hold(false);
}

void InputHold::Hold(bool on) {
    if (on == m_Holding)
        return;
    m_Holding = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    // Only the user's own input: what the program hands on is input given before the hold,
    // which the editor kept back until the page had answered what came before it.
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::Drop: {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && m_Area && (widget == m_Area || m_Area->isAncestorOf(widget));
    }
    default:
        return false;
    }
}

} // namespace Tavrel
