#pragma once

#include <QString>

namespace Tavrel {

// The port box of the account and proxy dialogs: an empty text waits for the save's check;
// any other text must be a whole number from 1 to 65535, in digits (blanks around it go).
class PortRule {
public:
    static bool Accepts(const QString& text);
};

} // namespace Tavrel
