#pragma once

#include <Qt>

class QKeyEvent;

namespace Lumitext {

// Key numbers as hosts know them (Tab 9, Enter 13, Esc 27, Page Up to Down 33-40, letters by
// their capital, ...), from Qt's keys in one table; and the Shift/Ctrl/Alt mask.
class KeyCodes {
public:
    static constexpr int Tab = 9;
    static constexpr int Enter = 13;
    static constexpr int Escape = 27;

    static int FromEvent(const QKeyEvent& event);
    static int FromKey(int qtKey, Qt::KeyboardModifiers modifiers);
    static int ShiftMask(Qt::KeyboardModifiers modifiers);
    // Page Up, Page Down, End, Home and the arrows: they always stay in the box.
    static bool IsNavigation(int keyCode) { return keyCode >= 33 && keyCode <= 40; }
};

} // namespace Lumitext
