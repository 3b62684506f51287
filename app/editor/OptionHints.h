#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace Tavrel {

// The option buttons' mouse handling: a press hides the floating panels, a move shows the
// button's tool tip in the status bar's panel 1 (" Ready." without one), unless a send is
// reporting there.
class OptionHints : public QObject {
    Q_OBJECT
public:
    static constexpr auto SendingText =
        " Sending email, please click here to display the progress...";

    OptionHints(QLabel* panel, QObject* parent);

    void Watch(QWidget* option);
    // The text panel 1 shows for a tool tip.
    static QString HintText(const QString& toolTip);

Q_SIGNALS:
    void Pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* panel_;
};

} // namespace Tavrel
