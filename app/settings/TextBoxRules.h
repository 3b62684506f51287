#pragma once

class QLineEdit;

namespace Tavrel {

// Rules the dialogs give their text boxes.
class TextBoxRules {
public:
    // The box selects its whole text when it gets the focus, so typing replaces it.
    static void SelectAllOnFocus(QLineEdit* box);
    // Typed characters other than 0 to 9 and Backspace are dropped.
    static void DigitsOnly(QLineEdit* box);
};

} // namespace Tavrel
