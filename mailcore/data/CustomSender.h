#pragma once

#include <QString>

namespace Mailcore {

// One custom sender as the sender dialog, or a row of the senders list, holds it; its record is
// one line of senders.dll.
struct CustomSender {
    QString DispName;
    QString EmailAddr;
    QString Remark;

    // Three trimmed fields and always two Tabs, also when the remark is empty.
    QString ToLine() const;
    // The fields joined as they are, the way a list row gives its record.
    QString RowLine() const;
};

} // namespace Mailcore
