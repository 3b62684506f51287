// Panel 1 of the status bar while the pointer moves over a control.
#include "app/shell/StatusPanel.h"
#include "mailcore/sending/SendProcedure.h"

#include <QLabel>

#include <gtest/gtest.h>

// Each case gives the label a starting text, calls Hint with a tooltip and expects the shown text:
// a tooltip with visible characters gains one leading space and keeps its own spaces, while an
// empty or blank one gives the ready text.
TEST(StatusPanel, ToolTipOrReadyAndTheSendingTextStays) {
    const QString sending = QLatin1String(Mailcore::SendProcedure::SendingStatus);
    struct Case {
        QString panel;
        QString toolTip;
        QString shown;
    };
    const Case cases[] = {
        {" Ready.", "Message body", QStringLiteral(" Message body")},
        {" Other", "  two  spaces ", QStringLiteral("   two  spaces ")},
        {" Other", "", QStringLiteral(" Ready.")},
        {" Other", "   ", QStringLiteral(" Ready.")},
        {sending, "Message body", sending},
        {sending + u' ', "", QStringLiteral(" Ready.")}, // only the exact sending text stays
    };
    for (const Case& c : cases) {
        QLabel panel(c.panel);
        // The StatusPanel wrapper is a temporary that lives for this call only; the change stays
        // in the label.
        Tavrel::StatusPanel(&panel).Hint(c.toolTip);
        EXPECT_EQ(panel.text(), c.shown) << c.toolTip.toStdString();
    }
}
