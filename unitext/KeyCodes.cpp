/*
 * Turns Qt key events into host key numbers and Qt modifiers into the host's Shift/Ctrl/Alt mask.
 * Keypad keys are tried first, then letters, digits and function keys by range, then one lookup
 * table; a key none of these knows gives 0.
 */
#include "unitext/KeyCodes.h"

#include "unitext/UniTextTypes.h"

#include <QKeyEvent>

#include <unordered_map>

namespace Lumitext {
namespace {

// Built once on first use. Keys that share a physical key share its number: Tab and Backtab give
// 9, Return and Enter 13, and each punctuation key's shifted sign gives the same number as the
// plain one, such as ';' and ':' both 186.
const std::unordered_map<int, int>& Table() {
    static const std::unordered_map<int, int> table = {
        {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},           {Qt::Key_Backtab, 9},
        {Qt::Key_Clear, 12},       {Qt::Key_Return, 13},       {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},      {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},       {Qt::Key_CapsLock, 20},     {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},         {Qt::Key_Home, 36},         {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},          {Qt::Key_Right, 39},        {Qt::Key_Down, 40},
        {Qt::Key_Print, 44},       {Qt::Key_Insert, 45},       {Qt::Key_Delete, 46},
        {Qt::Key_Help, 47},        {Qt::Key_Meta, 91},         {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},    {Qt::Key_ScrollLock, 145},  {Qt::Key_Semicolon, 186},
        {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},       {Qt::Key_Plus, 187},
        {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},        {Qt::Key_Minus, 189},
        {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},      {Qt::Key_Greater, 190},
        {Qt::Key_Slash, 191},      {Qt::Key_Question, 191},    {Qt::Key_QuoteLeft, 192},
        {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
        {Qt::Key_Backslash, 220},  {Qt::Key_Bar, 220},         {Qt::Key_BracketRight, 221},
        {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},  {Qt::Key_QuoteDbl, 222},
    };
    return table;
}

// The number pad has key numbers of its own.
int KeypadCode(int key) {
    // Digits 0 to 9 give 96 to 105, so keypad 5 gives 101; 0 means the key has no keypad number
    // and the caller falls back to the ordinary mapping.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 96 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        return 0;
    }
}

} // namespace

int KeyCodes::FromKey(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (const int code = KeypadCode(key))
            return code;
    }
    // Letters give their capital's character code: Qt::Key_C gives 67 whatever the modifiers.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    // F1 gives 112 and F12 gives 123.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    const auto found = Table().find(key);
    return found == Table().end() ? 0 : found->second;
}

int KeyCodes::FromEvent(const QKeyEvent& event) {
    return FromKey(event.key(), event.modifiers());
}

int KeyCodes::ShiftMask(Qt::KeyboardModifiers modifiers) {
    // Other modifiers, such as Meta and the keypad flag, add nothing to the mask.
    int mask = Lumitext::ShiftMask::NoMask;
    if (modifiers.testFlag(Qt::ShiftModifier))
        mask |= Lumitext::ShiftMask::Shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        mask |= Lumitext::ShiftMask::Ctrl;
    if (modifiers.testFlag(Qt::AltModifier))
        mask |= Lumitext::ShiftMask::Alt;
    return mask;
}

} // namespace Lumitext
