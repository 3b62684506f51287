#pragma once

#include <QObject>

class QWidget;
class QWindow;

namespace Tavrel {

// Tells a window's activations that come back from one of the program's forms (a dialog the
// user worked in and closed) from those after a message box, an input box, a common dialog, a
// menu or another program, which hand the keyboard back to where the user left it. It follows
// Qt's focus window, so it holds however the window comes back: a dialog closing, Alt+Tab, a
// click on it.
class ActivationSource : public QObject {
    Q_OBJECT
public:
    explicit ActivationSource(QWidget* window);

Q_SIGNALS:
    // The window has the focus back from a form, or has it for the first time.
    void ActivatedFromForm();

private:
    void FocusMoved(QWindow* focus);

    QWidget* window_;
    bool first_ = true;
    // A form had the focus since the window last had it.
    bool fromForm_ = false;
};

} // namespace Tavrel
