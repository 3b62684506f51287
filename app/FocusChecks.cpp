/*
 * Watches every focus change of the application and runs the check registered for the box that
 * lost the focus.
 */
#include "app/FocusChecks.h"

#include <QApplication>
#include <QWidget>

namespace Tavrel {

FocusChecks::FocusChecks(QWidget* window) : QObject(window), window_(window) {
    connect(qApp, &QApplication::focusChanged, this, &FocusChecks::FocusChanged);
}

void FocusChecks::Add(QWidget* box, std::function<void()> check) {
    checks_.insert(box, std::move(check));
}

void FocusChecks::FocusChanged(QWidget* old, QWidget* now) {
    // No new focus, or a new focus in another window, means the window lost the focus rather than
    // the box.
    if (checking_ || !now || now->window() != window_)
        return;
    const auto found = checks_.constFind(old);
    if (found == checks_.constEnd())
        return;
    checking_ = true;
    found.value()();
    checking_ = false;
}

} // namespace Tavrel
