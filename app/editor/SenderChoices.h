#pragma once

#include <QString>

namespace Tavrel {

// The texts the sender and reply-receiver boxes take from the account or the custom senders.
class SenderChoices {
public:
    // "name <address>" from the account line's display name (field 6) and address (field 7),
    // the address alone when the name is blank; empty for an empty line.
    static QString ActualText(const QString& accountLine);

    // The Custom choice: the default custom sender when it has an address, else the first
    // custom sender, else the Actual text.
    static QString CustomText(const QString& defaultDispName, const QString& defaultEmailAddr,
                              const QString& firstCustomSender, const QString& actualText);

    // The HTML font size "1" to "7" of a size list entry in points; empty for any other text.
    static QString HtmlSize(const QString& points);
};

} // namespace Tavrel
