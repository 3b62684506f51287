#pragma once

class QWidget;

namespace Tavrel {

// Where an Edit command acts: the rich body, the focused text control, or nowhere.
struct EditTarget {
    enum class Kind { None, Rich, Line, Combo, Box };

    Kind kind = Kind::None;
    // The recipient box (QLineEdit), combo box (QComboBox) or Unicode text box (UniText).
    QWidget* control = nullptr;

    // The rich body while the body is rich and was the editing area used last; else the text
    // control that holds the focus widget: a recipient box "txt", a combo box "cbb", or
    // "utbSubject", "utbContent", "utbSource"; else nothing.
    static EditTarget Of(bool richBody, bool richFocused, QWidget* focused);
    // The named text control that holds the focus widget, or nothing.
    static EditTarget TextControl(QWidget* focused);
};

} // namespace Tavrel
