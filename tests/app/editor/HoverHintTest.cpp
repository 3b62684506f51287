// Panel 1 of the status bar while the pointer moves over a text box.
#include "app/editor/HoverHint.h"

#include <gtest/gtest.h>

using Tavrel::HoverHint;

TEST(HoverHint, ToolTipOrReadyAndTheSendingTextStays) {
    const QString sending = QLatin1String(HoverHint::SendingText);
    struct Case {
        QString panel;
        QString toolTip;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {" Ready.", "Message body", QStringLiteral(" Message body")},
        {" Other", "  two  spaces ", QStringLiteral("   two  spaces ")},
        {" Other", "", QStringLiteral(" Ready.")},
        {" Other", "   ", QStringLiteral(" Ready.")},
        {sending, "Message body", std::nullopt},
        {sending + u' ', "", QStringLiteral(" Ready.")}, // only the exact sending text stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoverHint::Text(c.panel, c.toolTip), c.shown) << c.toolTip.toStdString();
}
