/*
 * An event filter on the box's inner editor that turns Qt key, mouse, wheel, focus and
 * context-menu events into the box's signals and decides which keys the editor still receives. A
 * key press passes through ProcessAccelerator (Tab, Enter, Escape, navigation keys and the lock),
 * then the Tab focus move, then RouteKey, which raises KeyDown and KeyPress and types, drops or
 * passes on the text. A handler cancels a key by setting its code to 0. The filter reads and
 * writes the box's members directly: design mode, design focus, mouse-over, capture flags and the
 * editor. Routing gates the signals while the box is being designed.
 */
#include "unitext/EditEventFilter.h"

#include "unitext/InnerEditor.h"
#include "unitext/KeyCodes.h"
#include "unitext/UniText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <memory>

namespace Lumitext {
namespace {

// Translates Qt buttons into the box's own mask. For example, left and right held together give
// LeftButton | RightButton.
int ButtonsHeld(Qt::MouseButtons buttons) {
    int mask = MouseButton::NoButton;
    if (buttons.testFlag(Qt::LeftButton))
        mask |= MouseButton::LeftButton;
    if (buttons.testFlag(Qt::RightButton))
        mask |= MouseButton::RightButton;
    if (buttons.testFlag(Qt::MiddleButton))
        mask |= MouseButton::MiddleButton;
    return mask;
}

bool IsTab(const QKeyEvent& key) {
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

// Characters a key types, as the box reports them: Delete types none.
QString TypedText(const QKeyEvent& key) {
    QString text = key.text();
    text.remove(QChar(0x7F));
    return text;
}

bool IsAltKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held = key.modifiers();
    // Alt held together with Ctrl does not count here, so such combinations fall through to normal
    // typing.
    return held.testFlag(Qt::AltModifier) && !held.testFlag(Qt::ControlModifier) &&
           !TypedText(key).isEmpty();
}

bool IsPrintable(const QString& text) {
    // Any character below 0x20, such as a tab or CR, makes the whole text non-printable.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20; });
}

} // namespace

EditEventFilter::EditEventFilter(UniText& box) : m_Box(box) {}

// A box being designed raises nothing until it has the designer's focus.
bool EditEventFilter::Routing() const {
    return !m_Box.m_DesignMode || m_Box.m_DesignFocus;
}

bool EditEventFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key to the editor as a KeyPress instead of
        // firing a window shortcut. Returning false lets the event go on.
        if (TakesShortcut(*key))
            key->accept();
        return false;
    }
    case QEvent::KeyPress:
        return OnKeyPress(watched, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return OnKeyRelease(watched, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return OnMouse(static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
        if (Routing()) {
            m_Box.m_MouseOver = false;
            // The mouse-over flag is cleared even while the box is designed, but MouseLeave is
            // raised only in user mode.
            if (m_Box.m_UseEvents && !m_Box.m_DesignMode)
                Q_EMIT m_Box.MouseLeave();
        }
        return false;
    case QEvent::Wheel:
        if (Routing() && m_Box.m_UseEvents && !m_Box.m_DesignMode) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Only the sign of the vertical angle counts, so a zero vertical delta, as from a
            // purely horizontal wheel, reports WheelDown.
            Q_EMIT m_Box.MouseWheel(wheel->angleDelta().y() > 0 ? MouseWheel::WheelUp
                                                                : MouseWheel::WheelDown,
                                    KeyCodes::ShiftMask(wheel->modifiers()));
        }
        return false;
    case QEvent::ContextMenu: {
        if (!Routing() || !m_Box.m_UseEvents)
            return false;
        // A handler sets cancel to true to stop the event, so the editor's own menu is not shown.
        bool cancel = false;
        Q_EMIT m_Box.ContextMenu(cancel);
        return cancel;
    }
    case QEvent::FocusIn:
        if (m_Box.m_DesignMode)
            m_Box.m_DesignFocus = true;
        return false;
    case QEvent::FocusOut:
        if (m_Box.m_DesignMode) {
            // Losing focus while designed reports Text as changed, so text edited in the designer
            // is picked up.
            Q_EMIT m_Box.PropertyChanged(QStringLiteral("Text"));
            m_Box.m_DesignFocus = false;
        }
        return false;
    default:
        return false;
    }
}

// Keys the box keeps from the window's shortcuts.
bool EditEventFilter::TakesShortcut(const QKeyEvent& key) const {
    // While the box is designed, no key is held back from the window's shortcuts.
    if (m_Box.m_DesignMode)
        return false;
    const int code = KeyCodes::FromEvent(key);
    if (KeyCodes::IsNavigation(code))
        return true;
    if (code == KeyCodes::Tab)
        return m_Box.m_CaptureTab;
    if (code == KeyCodes::Enter)
        return m_Box.m_CaptureEnter;
    if (code == KeyCodes::Escape)
        return m_Box.m_CaptureEsc;
    return false;
}

bool EditEventFilter::OnKeyPress(QObject* watched, QKeyEvent* key) {
    const int code = KeyCodes::FromEvent(*key);
    // Accelerator handling applies only at run time. A Handled outcome ends the press without
    // reaching RouteKey.
    if (!m_Box.m_DesignMode && ProcessAccelerator(watched, key, code) == Outcome::Handled)
        return true;
    // A Tab the box does not capture moves the focus, in both kinds of editor.
    if (IsTab(*key) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Shift+Tab arrives as Key_Backtab, so focus moves forward only for Key_Tab without Shift.
        m_Box.MoveFocus(key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }
    return RouteKey(key, code, KeyCodes::ShiftMask(key->modifiers()));
}

EditEventFilter::Outcome EditEventFilter::ProcessAccelerator(QObject* watched, QKeyEvent* key,
                                                             int code) {
    const int shift = KeyCodes::ShiftMask(key->modifiers());
    if (code == KeyCodes::Tab) {
        if (!m_Box.m_CaptureTab)
            return Outcome::NotHandled;
        if (shift & (ShiftMask::Shift | ShiftMask::Ctrl)) {
            // The form moves the focus, knowing only of Shift: Ctrl+Tab goes forward.
            m_Box.MoveFocus(!(shift & ShiftMask::Shift));
            return Outcome::Handled;
        }
        // A plain Tab reaches the editor as if Ctrl were held with it.
        if (!RaiseKeyDown(code, shift | ShiftMask::Ctrl))
            InsertTyped(QStringLiteral("\t"));
        return Outcome::Handled;
    }
    if (code == KeyCodes::Enter) {
        if (!m_Box.m_CaptureEnter) {
            // An uncaptured Enter is sent to the parent widget as a copy. Reporting Handled keeps
            // it away from the editor.
            PassToHost(key);
            return Outcome::Handled;
        }
        RaiseKeyDown(code, shift);
        // A KeyPress handler may change the code: 13 keeps the break (inserted only when
        // multi-line), 0 drops it, and any other value is typed as that character. For example, a
        // handler setting 9 makes a tab appear.
        int keyAscii = KeyCodes::Enter;
        Q_EMIT m_Box.KeyPress(keyAscii);
        // 13 is a line break, which a single-line box does not hold.
        if (keyAscii == KeyCodes::Enter) {
            if (m_Box.m_MultiLine)
                InsertTyped(QStringLiteral("\r\n"));
        } else if (keyAscii != 0) {
            InsertTyped(QString(QChar(static_cast<char16_t>(keyAscii))));
        }
        return Outcome::Handled;
    }
    if (code == KeyCodes::Escape) {
        if (!m_Box.m_CaptureEsc) {
            PassToHost(key);
            return Outcome::Handled;
        }
        RaiseKeyDown(code, shift);
        int keyAscii = KeyCodes::Escape;
        // Escape never inserts anything, whatever the handler leaves in the code.
        Q_EMIT m_Box.KeyPress(keyAscii);
        return Outcome::Handled;
    }
    if (KeyCodes::IsNavigation(code)) {
        // If no KeyDown handler swallowed a navigation key, Deliver hands it straight to the
        // editor. Reporting Handled then stops it from being delivered a second time.
        if (!RouteKey(key, code, shift))
            Deliver(watched, key);
        return Outcome::Handled;
    }
    // A locked box consumes every other key here, so those keys raise no KeyDown or KeyPress and
    // type nothing.
    return m_Box.m_Locked ? Outcome::Handled : Outcome::NotHandled;
}

bool EditEventFilter::OnKeyRelease(QObject* watched, QKeyEvent* key) {
    const int code = KeyCodes::FromEvent(*key);
    const int shift = KeyCodes::ShiftMask(key->modifiers());
    if (!m_Box.m_DesignMode) {
        if (code == KeyCodes::Tab && m_Box.m_CaptureTab) {
            // The release mirrors the press: a plain Tab reports KeyUp with Ctrl added, while
            // Shift+Tab and Ctrl+Tab, which moved the focus, raise no KeyUp.
            if (!(shift & (ShiftMask::Shift | ShiftMask::Ctrl)))
                RaiseKeyUp(code, shift | ShiftMask::Ctrl);
            return true;
        }
        if ((code == KeyCodes::Enter && !m_Box.m_CaptureEnter) ||
            (code == KeyCodes::Escape && !m_Box.m_CaptureEsc)) {
            PassToHost(key);
            return true;
        }
        if (code == KeyCodes::Enter || code == KeyCodes::Escape) {
            RaiseKeyUp(code, shift);
            return true;
        }
        if (KeyCodes::IsNavigation(code)) {
            RaiseKeyUp(code, shift);
            Deliver(watched, key);
            return true;
        }
        if (m_Box.m_Locked)
            return true;
    }
    // In design mode, and for ordinary keys of an unlocked box, KeyUp is raised and the release
    // still reaches the editor.
    RaiseKeyUp(code, shift);
    return false;
}

bool EditEventFilter::RouteKey(QKeyEvent* key, int code, int shift) {
    // KeyDown comes first for every routed key. keySwallowed is true when a handler zeroed the
    // code.
    const bool keySwallowed = RaiseKeyDown(code, shift);
    // Alt with a key is a command key, as in the desktop's own edit boxes: it types nothing,
    // whether or not the window has a command for it.
    if (IsAltKey(*key))
        return true;
    const QString text = TypedText(*key);
    if (text.isEmpty())
        return keySwallowed;
    bool charSwallowed = false;
    if (Routing() && m_Box.m_UseEvents) {
        for (QChar c : text) {
            int keyAscii = c.unicode();
            // Each typed character raises its own KeyPress, and a zero from any one of them
            // cancels the whole text.
            Q_EMIT m_Box.KeyPress(keyAscii);
            charSwallowed = charSwallowed || keyAscii == 0;
        }
    }
    if (charSwallowed)
        return true;
    if (IsPrintable(text)) {
        // Over the limit the character is refused; otherwise it is typed even when a KeyDown
        // handler cleared the key, as the key and its character are separate steps.
        if (!m_Box.m_Editor || !m_Box.m_Editor->AcceptsTyping(text))
            return true;
        // When KeyDown swallowed the key, the event is consumed, so the text is inserted here
        // directly. Otherwise false is returned and the editor types the text itself.
        if (keySwallowed)
            InsertTyped(text);
        return keySwallowed;
    }
    // Non-printable text, such as a control character, reaches the editor unless KeyDown swallowed
    // its key.
    return keySwallowed;
}

bool EditEventFilter::RaiseKeyDown(int code, int shift) {
    // With signals off this returns false, so the key never counts as swallowed.
    if (!Routing() || !m_Box.m_UseEvents)
        return false;
    int keyCode = code;
    Q_EMIT m_Box.KeyDown(keyCode, shift);
    return keyCode == 0;
}

void EditEventFilter::RaiseKeyUp(int code, int shift) {
    if (!Routing())
        return;
    int keyCode = code;
    Q_EMIT m_Box.KeyUp(keyCode, shift);
}

void EditEventFilter::PassToHost(QKeyEvent* key) {
    QWidget* host = m_Box.parentWidget();
    if (!host)
        return;
    // A clone is sent, marked ignored, so the host treats it as unhandled until it accepts it. The
    // unique_ptr deletes the copy once sendEvent returns.
    const std::unique_ptr<QKeyEvent> copy(key->clone());
    copy->ignore();
    QCoreApplication::sendEvent(host, copy.get());
}

void EditEventFilter::Deliver(QObject* watched, QKeyEvent* key) {
    // Calling event() directly skips the event filters, so this filter does not see the key a
    // second time. Accepting the key marks it as handled.
    static_cast<QObject*>(watched)->event(key);
    key->accept();
}

void EditEventFilter::InsertTyped(const QString& text) {
    // Nothing is inserted when the box is locked or has no editor.
    if (m_Box.m_Editor && !m_Box.m_Locked)
        m_Box.m_Editor->ReplaceSel(text);
}

bool EditEventFilter::OnMouse(QMouseEvent* mouse) {
    if (!Routing())
        return false;
    const int shift = KeyCodes::ShiftMask(mouse->modifiers());
    const QPoint at = mouse->position().toPoint();
    // The pixel position is converted into the box's coordinate scale before it is reported.
    float x = m_Box.ScaleX(at.x());
    float y = m_Box.ScaleY(at.y());
    // buttons holds every button down during the event, and button is the one that caused it. On a
    // release, Qt's buttons() no longer includes the released button.
    int buttons = ButtonsHeld(mouse->buttons());
    const int button = ButtonsHeld(mouse->button());
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
        // The second press of a double click arrives as the double click alone.
        if (m_Box.m_UseEvents && !mouse->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
            Q_EMIT m_Box.MouseDown(buttons, shift, x, y);
        break;
    case QEvent::MouseButtonRelease:
        if (m_Box.m_UseEvents) {
            Q_EMIT m_Box.MouseUp(buttons, shift, x, y);
            int clicked = button;
            // Click is raised only while the pointer counts as over the box. A move sets that flag
            // and Leave clears it.
            if (m_Box.m_MouseOver)
                Q_EMIT m_Box.Click(clicked);
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (m_Box.m_UseEvents) {
            int clicked = button;
            Q_EMIT m_Box.DblClick(clicked);
        }
        break;
    case QEvent::MouseMove:
        // The first move after a Leave, or the first move ever, raises MouseEnter before
        // MouseMove.
        if (!m_Box.m_MouseOver) {
            m_Box.m_MouseOver = true;
            if (m_Box.m_UseEvents && !m_Box.m_DesignMode)
                Q_EMIT m_Box.MouseEnter();
        }
        if (m_Box.m_UseEvents)
            Q_EMIT m_Box.MouseMove(buttons, shift, x, y);
        break;
    default:
        break;
    }
    // Always returns false, so mouse events still reach the editor for the caret and selection.
    return false;
}

} // namespace Lumitext
