#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace Tavrel {

// A status label that shows a flat button's tool tip while the mouse is over the button, and
// its resting text again when the mouse moves over the dialog's free surface or the label.
class StatusLabelHints : public QObject {
    Q_OBJECT
public:
    // The label's text now is its resting text.
    explicit StatusLabelHints(QLabel* label);

    void AddButton(QWidget* button);
    // A free surface: the dialog itself, a tab page.
    void AddSurface(QWidget* surface);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label_;
    QString resting_;
};

} // namespace Tavrel
