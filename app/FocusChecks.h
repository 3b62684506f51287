#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class QWidget;

namespace Tavrel {

// The checks a window runs as a box loses the focus. A box is checked when it hands the focus
// to another control of its own window: not when the window loses the focus to another one,
// and not while a check runs, so a check's message box (which takes the focus) never starts a
// second check.
class FocusChecks : public QObject {
    Q_OBJECT
public:
    explicit FocusChecks(QWidget* window);

    void Add(QWidget* box, std::function<void()> check);

private:
    void FocusChanged(QWidget* old, QWidget* now);

    QWidget* window_;
    QHash<QWidget*, std::function<void()>> checks_;
    bool checking_ = false;
};

} // namespace Tavrel
