#pragma once

#include <QObject>

class QKeyEvent;
class QMouseEvent;

namespace Lumitext {

class UniText;

// Watches a box's inner editor and the surface the pointer moves over. It settles the keys
// before Qt's own handling: Tab, Enter and Esc follow the box's Capture switches instead of
// the form's focus order and default and cancel buttons, navigation keys stay in the box
// despite window shortcuts, and a locked box takes no typing. It raises the box's key, mouse
// and context-menu events.
class EditEventFilter : public QObject {
    Q_OBJECT

public:
    explicit EditEventFilter(UniText& box);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Outcome { Handled, NotHandled };

    bool TakesShortcut(const QKeyEvent& key) const;
    bool OnKeyPress(QObject* watched, QKeyEvent* key);
    bool OnKeyRelease(QObject* watched, QKeyEvent* key);
    Outcome ProcessAccelerator(QObject* watched, QKeyEvent* key, int keyCode);
    // The key reaches the editor: KeyDown, then KeyPress for each character it types; true
    // when the key is to be swallowed.
    bool RouteKey(QKeyEvent* key, int keyCode, int shift);
    bool RaiseKeyDown(int keyCode, int shift);
    void RaiseKeyUp(int keyCode, int shift);
    // Passes the key on to the form, as if the box did not want it.
    void PassToHost(QKeyEvent* key);
    // Hands the key to the editor's own handling and keeps it from going further.
    void Deliver(QObject* watched, QKeyEvent* key);
    void InsertTyped(const QString& text);

    bool OnMouse(QMouseEvent* mouse);
    bool Routing() const;

    UniText& m_Box;
};

} // namespace Lumitext
