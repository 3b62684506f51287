#pragma once

#include <QString>

class QLineEdit;

namespace Tavrel {

// The port box of the account and proxy dialogs: an empty text waits for the save's check;
// any other text must be a whole number from 1 to 65535, in digits (blanks around it go).
class PortRule {
public:
    static bool Accepts(const QString& text);
    // The box refuses a typed or pasted character that would break the rule, without a word,
    // so the typing goes on.
    static void Apply(QLineEdit* box);
};

} // namespace Tavrel
