#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QTabWidget;
class QWidget;

namespace Tavrel {

class InputHold;

// The rich body's views by keyboard, as in any tabbed window: Ctrl+Tab and Ctrl+Page Down show
// the next view, Ctrl+Shift+Tab and Ctrl+Page Up the one before, from wherever the window's
// focus is while the views show, and the view shown takes the focus. The keys are seen before
// any box of the window, since the boxes keep Page Up and Page Down for themselves. While a
// switch of the views holds their input, the keys are dropped as a click on the tabs is.
class BodyViewKeys : public QObject {
    Q_OBJECT
public:
    BodyViewKeys(QWidget& window, QTabWidget& views, InputHold& hold);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // +1 for the next view, -1 for the one before, 0 for any other key.
    static int Step(const QKeyEvent& key);
    void Show(int step);

    QWidget& m_Window;
    // Both go before this when the window goes.
    QPointer<QTabWidget> m_Views;
    QPointer<InputHold> m_Hold;
};

} // namespace Tavrel
