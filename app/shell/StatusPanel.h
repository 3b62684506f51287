#pragma once

#include <QString>

class QLabel;

namespace Tavrel {

// Panel 1 of the main window's status bar as the help line: every text written here starts
// with a blank, and none replaces the sending text, which only the send itself ends.
class StatusPanel {
public:
    explicit StatusPanel(QLabel* panel) : panel_(panel) {}

    bool Sending() const;
    // " " and the text.
    void Show(const QString& text);
    // " " and the tool tip, or " Ready." when the tip is blank.
    void Hint(const QString& toolTip);
    void Ready();

private:
    QLabel* panel_;
};

} // namespace Tavrel
