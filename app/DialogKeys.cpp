#include "app/DialogKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>

namespace Tavrel {
namespace {

constexpr Qt::KeyboardModifiers Counted = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

int NormalKey(int key) {
    return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

} // namespace

DialogKeys::DialogKeys(QWidget* dialog, Handler handler)
    : QObject(dialog), dialog_(dialog), handler_(std::move(handler)) {
    // Key events reach the focused control whether they come through the window or straight to
    // the control; the application sees both ways.
    qApp->installEventFilter(this);
}

void DialogKeys::Add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> command) {
    commands_[{NormalKey(key), int(modifiers & Counted)}] = std::move(command);
}

void DialogKeys::Quiet(QWidget* control) {
    quiet_.insert(control);
}

bool DialogKeys::InDialog(QObject* watched) const {
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == dialog_;
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide:
        if (watched == dialog_)
            pressed_.clear();
        return false;
    case QEvent::Shortcut: {
        if (!quiet_.contains(watched))
            return false;
        // The access key's press ends here, so it is counted as pressed here.
        const QKeySequence sequence = static_cast<QShortcutEvent*>(event)->key();
        if (!sequence.isEmpty())
            pressed_.insert(NormalKey(sequence[0].key()));
        return true;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        lastRelease_ = nullptr; // every new release follows a press
        if (InDialog(watched) && !key->isAutoRepeat())
            pressed_.insert(NormalKey(key->key()));
        return false;
    }
    case QEvent::KeyRelease:
        if (InDialog(watched))
            Released(static_cast<QKeyEvent*>(event), static_cast<QWidget*>(watched));
        return false;
    default:
        return false;
    }
}

void DialogKeys::Released(const QKeyEvent* key, QWidget* receiver) {
    // The same release passed on from a control to its parent; a new release may come at the
    // same address, but to the control first.
    const bool passedOn = key == lastRelease_ && lastReceiver_ && receiver != lastReceiver_ &&
                          receiver->isAncestorOf(lastReceiver_);
    lastRelease_ = key;
    lastReceiver_ = receiver;
    if (passedOn || key->isAutoRepeat() || !dialog_->isEnabled())
        return;
    const int code = NormalKey(key->key());
    if (!pressed_.remove(code))
        return;
    if (handler_)
        handler_(key->key(), key->modifiers());
    const auto found = commands_.find({code, int(key->modifiers() & Counted)});
    if (found != commands_.end())
        found->second();
}

} // namespace Tavrel
