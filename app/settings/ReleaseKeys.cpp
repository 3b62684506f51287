#include "app/settings/ReleaseKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace Tavrel {

ReleaseKeys::ReleaseKeys(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

bool ReleaseKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyRelease || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A release that a control ignores travels on to its parents: act only where it starts.
    QWidget* first = window_->focusWidget() ? window_->focusWidget() : window_;
    if (widget != first || widget->window() != window_ || !window_->isEnabled())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat())
        handler_(key->key(), key->modifiers());
    return false;
}

} // namespace Tavrel
