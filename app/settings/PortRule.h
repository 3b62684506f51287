#pragma once

#include <QString>

namespace Tavrel {

// The port box of the account and proxy dialogs: an empty text waits for the save's check;
// any other text must be a number that rounds to 1 ... 65535.
class PortRule {
public:
    static bool Accepts(const QString& text);
};

} // namespace Tavrel
