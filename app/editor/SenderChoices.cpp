/*
 * Builds the display texts for the sender choices: the account's "name <address>", the custom
 * sender's text with its fallbacks, and an HTML font size number from a size in points.
 */
#include "app/editor/SenderChoices.h"

#include "mailcore/sending/SpaceTrim.h"

#include <QStringList>

namespace Tavrel {

using Mailcore::SpaceTrim;

QString SenderChoices::ActualText(const QString& accountLine) {
    if (accountLine.isEmpty())
        return {};
    // value() gives an empty string for a missing field, so a line with fewer than eight fields
    // yields an empty name or address.
    const QStringList fields = accountLine.split(u'\t');
    const QString name = SpaceTrim::Trim(fields.value(6));
    const QString address = SpaceTrim::Trim(fields.value(7));
    return name.isEmpty() ? address : name + QStringLiteral(" <") + address + u'>';
}

QString SenderChoices::CustomText(const QString& defaultDispName, const QString& defaultEmailAddr,
                                  const QString& firstCustomSender, const QString& actualText) {
    const QString address = SpaceTrim::Trim(defaultEmailAddr);
    if (!address.isEmpty()) {
        if (SpaceTrim::IsBlank(defaultDispName))
            return address;
        return defaultDispName + QStringLiteral(" <") + defaultEmailAddr + u'>';
    }
    return firstCustomSender.isEmpty() ? actualText : firstCustomSender;
}

QString SenderChoices::HtmlSize(const QString& points) {
    static const QStringList sizes{QStringLiteral("8"),  QStringLiteral("10"), QStringLiteral("12"),
                                   QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("24"),
                                   QStringLiteral("36")};
    const qsizetype at = sizes.indexOf(points);
    // The result is the list position plus one: "8" gives "1", "14" gives "4" and "36" gives "7";
    // indexOf returns -1 for any other text, which gives an empty result.
    return at < 0 ? QString() : QString::number(at + 1);
}

} // namespace Tavrel
