/*
 * Watches every key press in the application and turns Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Down
 * and Ctrl+Page Up, pressed in any widget of the window, into a step through the tab widget's
 * views. Step reads the key, eventFilter checks that the key is this window's and that the views
 * can take it, and Show moves the current view and then the focus. The hold is asked on each
 * press, so a step is dropped while it holds.
 */
#include "app/shell/BodyViewKeys.h"

#include "app/editor/InputHold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>

namespace Tavrel {

BodyViewKeys::BodyViewKeys(QWidget& window, QTabWidget& views, InputHold& hold)
    : QObject(&window), m_Window(window), m_Views(&views), m_Hold(&hold) {
    // Filtering at the application sees the key before the focused box does, whichever widget of
    // the window has it.
    qApp->installEventFilter(this);
}

int BodyViewKeys::Step(const QKeyEvent& key) {
    // The keypad flag is cleared so Page Up and Page Down on the numeric keypad count as the main
    // keys.
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    const bool shift = held.testFlag(Qt::ShiftModifier);
    // Only Ctrl alone or Ctrl with Shift: Ctrl+Alt+Tab, for example, gives 0.
    if (!held.testFlag(Qt::ControlModifier) || (held & ~(Qt::ControlModifier | Qt::ShiftModifier)))
        return 0;
    switch (key.key()) {
    case Qt::Key_Tab:
        return shift ? -1 : 1;
    case Qt::Key_Backtab:
        return -1;
    case Qt::Key_PageDown:
        // Ctrl+Shift+Page Down is no step, so it goes on to the boxes.
        return shift ? 0 : 1;
    case Qt::Key_PageUp:
        return shift ? 0 : -1;
    default:
        return 0;
    }
}

bool BodyViewKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    const int step = Step(static_cast<const QKeyEvent&>(*event));
    if (!step || !widget || widget->window() != &m_Window || !m_Views || !m_Hold ||
        !m_Views->isVisible() || !m_Views->isEnabled())
        return false;
    // Taken from the shortcuts too, so the key press comes here.
    event->accept();
    // A ShortcutOverride is only claimed, so no shortcut takes the key; the press that follows
    // makes the one step.
    if (event->type() == QEvent::KeyPress && !m_Hold->Holding())
        Show(step);
    return true;
}

void BodyViewKeys::Show(int step) {
    const int count = m_Views->count();
    // Adding count before the modulo wraps a step back from the first view: with 3 views, index 0
    // and step -1 give (0 - 1 + 3) % 3 = 2.
    m_Views->setCurrentIndex((m_Views->currentIndex() + step + count) % count);
    // The first control of the view shown that takes the focus by Tab, else the tab row.
    QWidget* page = m_Views->currentWidget();
    // The walk goes once round the focus chain from the page and skips widgets outside it.
    for (QWidget* next = page->nextInFocusChain(); next != page; next = next->nextInFocusChain())
        if (page->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus))
            return next->setFocus(Qt::TabFocusReason);
    m_Views->tabBar()->setFocus(Qt::TabFocusReason);
}

} // namespace Tavrel
