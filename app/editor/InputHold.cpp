#include "app/editor/InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace Tavrel {

InputHold::InputHold(QWidget* area, QObject* parent) : QObject(parent), m_Area(area) {}

InputHold::~InputHold() {
    m_Kept.clear();
    Hold(false);
}

void InputHold::Hold(bool on) {
    if (on == m_Holding)
        return;
    m_Holding = on;
    if (on)
        return QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->removeEventFilter(this);
    Release();
}

bool InputHold::InArea(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_Area && (widget == m_Area || m_Area->isAncestorOf(widget));
}

// Posted, not sent: the keys come after what ended the hold has settled, in the order given.
void InputHold::Release() {
    QWidget* focus = QApplication::focusWidget();
    for (Kept& kept : std::exchange(m_Kept, {})) {
        QObject* target = InArea(focus) ? focus : kept.Target.data();
        if (target)
            QCoreApplication::postEvent(target, kept.Event.release());
    }
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    // Only the user's own input: what the program hands on is input given before the hold,
    // which the editor kept back until the page had answered what came before it.
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        if (!InArea(watched))
            return false;
        m_Kept.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
        return InArea(watched);
    default:
        return false;
    }
}

} // namespace Tavrel
