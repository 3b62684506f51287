/*
 * Writes the help line of the status bar, leaving the sending text in place for as long as it
 * shows.
 */
#include "app/shell/StatusPanel.h"

#include "mailcore/sending/SendProcedure.h"

#include <QLabel>

namespace Tavrel {

bool StatusPanel::Sending() const {
    // Sending is judged by the label's text alone, so Show, Hint and Ready change nothing while a
    // send's status text is up.
    return panel_->text() == QLatin1String(Mailcore::SendProcedure::SendingStatus);
}

void StatusPanel::Show(const QString& text) {
    if (!Sending())
        panel_->setText(u' ' + text);
}

void StatusPanel::Hint(const QString& toolTip) {
    if (toolTip.trimmed().isEmpty())
        Ready();
    else
        Show(toolTip);
}

void StatusPanel::Ready() {
    if (!Sending())
        panel_->setText(QLatin1String(Mailcore::SendProcedure::ReadyStatus));
}

} // namespace Tavrel
