#pragma once

#include "mailcore/data/CustomSender.h"
#include "mailcore/data/ProxyServer.h"
#include "mailcore/data/SMTPAccount.h"

#include <QString>

namespace Mailcore {

// Edits and deletes of the account, proxy and sender record files. Records are matched by
// their whole line (accounts, proxies) or by fields (senders), so equal records change together.
// Mode "D" deletes; "ED" edits and makes the edited record the default; any other mode edits.
// An edit returns the new line, for the list row that shows it; otherwise, and when a write
// failed (the files then hold what they held before that write), the result is empty.
class RecordFiles {
public:
    // "D": every line equal to Record goes. Edit: every line equal to OldLine (the row's line)
    // becomes the line built from Dialog.
    static QString SaveSMTPAccount(const QString& Mode, const QString& Record,
                                   const SMTPAccount& Dialog = {}, const QString& OldLine = {});
    static QString SaveProxy(const QString& Mode, const QString& Record,
                             const ProxyServer& Dialog = {}, const QString& OldLine = {});
    // "D": every sender whose address is Key goes. Edit: every line equal to the row's three
    // columns becomes the line built from Dialog.
    static QString SaveSender(const QString& Mode, const QString& Key,
                              const CustomSender& Dialog = {}, const CustomSender& OldRow = {});

    // The default sender's name and address as one write of the options file (a reader never
    // sees the name of one sender with the address of another), then the loaded option.
    static bool WriteDefaultSender(const QString& name, const QString& address);
};

} // namespace Mailcore
