#pragma once

#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace Tavrel {

// Runs a handler when the mouse button is released over the watched widget itself, not over one
// of its children: a click on a control that has no click signal of its own (a status-bar panel,
// a frame).
class ClickRelay : public QObject {
public:
    ClickRelay(QWidget* watched, std::function<void()> handler)
        : QObject(watched), handler_(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            !static_cast<QWidget*>(watched)->childAt(
                static_cast<QMouseEvent*>(event)->position().toPoint()))
            handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

} // namespace Tavrel
