/*
 * Runs registered commands when a key is released, for a dialog and whatever control in it has
 * focus. The filter first watches the dialog itself, then attaches to its window handle to see
 * every key event. A press is recorded in pressed_, and a release runs the command for that key
 * and its Shift/Ctrl/Alt state only if the press was recorded. Controls passed to Quiet have their
 * shortcut events swallowed and counted as presses.
 */
#include "app/transfer/DialogKeys.h"

#include <QKeyEvent>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

namespace Tavrel {
namespace {

// Only these modifiers take part in matching, both in Add and in the lookup, so the two agree.
constexpr Qt::KeyboardModifiers Counted = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

int normalKey(int key) {
    // Keypad Enter and Return share one entry, so a command added for Key_Return also serves
    // Enter.
    return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

} // namespace

DialogKeys::DialogKeys(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
    dialog_->installEventFilter(this);
}

void DialogKeys::Add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> command) {
    commands_[{normalKey(key), int(modifiers & Counted)}] = std::move(command);
}

void DialogKeys::Quiet(QWidget* control) {
    quiet_.insert(control);
    control->installEventFilter(this);
}

void DialogKeys::attach() {
    // Every key event of the dialog passes its window first, once, whatever control gets it.
    if (attached_ || !dialog_->windowHandle())
        return;
    dialog_->windowHandle()->installEventFilter(this);
    attached_ = true;
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        // Hiding forgets held presses, so a release after the dialog returns runs nothing.
        if (event->type() == QEvent::Hide)
            pressed_.clear();
        return false;
    }
    if (quiet_.contains(watched)) {
        if (event->type() != QEvent::Shortcut)
            return false;
        // The access key's press ends here, so it is counted as pressed here.
        const QKeySequence sequence = static_cast<QShortcutEvent*>(event)->key();
        if (!sequence.isEmpty())
            pressed_.insert(normalKey(sequence[0].key()));
        return true;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Repeats are ignored, so a held key is recorded and run once.
    if (key->isAutoRepeat())
        return false;
    const int code = normalKey(key->key());
    if (event->type() == QEvent::KeyPress) {
        pressed_.insert(code);
        return false;
    }
    // A release whose press was not seen here, such as one begun in a message box, is dropped.
    if (!pressed_.remove(code))
        return false;
    const auto found = commands_.find({code, int(key->modifiers() & Counted)});
    if (found != commands_.end())
        found->second();
    return false;
}

} // namespace Tavrel
