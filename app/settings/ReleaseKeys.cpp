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
    if (event->type() == QEvent::KeyPress)
        lastEvent_ = nullptr;
    if (event->type() != QEvent::KeyRelease || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_ || !window_->isEnabled())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A release that a control ignores travels on to its parents as the same event, and a
    // filter installed while it is delivered sees it once more: act on its first arrival only.
    // Every new release follows its key's press.
    if (key == lastEvent_ && lastWidget_ && widget->isAncestorOf(lastWidget_))
        return false;
    lastEvent_ = key;
    lastWidget_ = widget;
    if (!key->isAutoRepeat())
        handler_(key->key(), key->modifiers());
    return false;
}

} // namespace Tavrel
