/*
 * Picks the status panel's text while hovering: it leaves the sending notice in place and puts a
 * blank before tool tips.
 */
#include "app/editor/HoverHint.h"

namespace Tavrel {

std::optional<QString> HoverHint::Text(const QString& panelText, const QString& toolTip) {
    if (panelText == QLatin1String(SendingText))
        return std::nullopt;
    if (toolTip.trimmed().isEmpty())
        return QLatin1String(ReadyText);
    return u' ' + toolTip;
}

} // namespace Tavrel
