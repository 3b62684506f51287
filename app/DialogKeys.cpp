#include "app/DialogKeys.h"

#include <QApplication>
#include <QKeyEvent>

namespace Tavrel {
namespace {

constexpr Qt::KeyboardModifiers Counted = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

int NormalKey(int key) {
    return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

} // namespace

DialogKeys::DialogKeys(QWidget* dialog, Lookup lookup)
    : QObject(dialog), dialog_(dialog), lookup_(std::move(lookup)) {
    // Key events reach the focused control whether they come through the window or straight to
    // the control; the application sees both ways, before the control does.
    qApp->installEventFilter(this);
}

void DialogKeys::Add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> command) {
    commands_[{NormalKey(key), int(modifiers & Counted)}] = std::move(command);
}

bool DialogKeys::InDialog(QObject* watched) const {
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == dialog_;
}

std::function<void()> DialogKeys::Command(const QKeyEvent* key) const {
    const auto found = commands_.find({NormalKey(key->key()), int(key->modifiers() & Counted)});
    if (found != commands_.end())
        return found->second;
    return lookup_ ? lookup_(key->key(), key->modifiers()) : std::function<void()>();
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::Hide && watched == dialog_)
        taken_.clear(); // a release the dialog no longer sees
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!InDialog(watched) || !dialog_->isEnabled())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int code = NormalKey(key->key());
    if (type == QEvent::KeyRelease)
        return key->isAutoRepeat() ? taken_.contains(code) : taken_.remove(code);
    const std::function<void()> command = Command(key);
    if (!command)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed as a plain key press, so no access key or shortcut takes it first.
        event->accept();
        return true;
    }
    if (!key->isAutoRepeat()) {
        taken_.insert(code);
        command();
    }
    return true;
}

} // namespace Tavrel
