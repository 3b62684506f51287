#pragma once

#include <QString>

namespace Mailcore {

// Message texts by key, read from tips.dll beside the program at every call, so an edited file
// takes effect at the next message.
class Tips {
public:
    // The text of Key in section "Message & Text", trimmed; empty when file or key is missing.
    static QString GetTip(const QString& Key);

    // The folder that holds tips.dll; the program's own folder unless set.
    static QString Folder();
    static void Folder(const QString& folder);
};

} // namespace Mailcore
