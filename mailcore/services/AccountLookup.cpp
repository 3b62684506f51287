#include "mailcore/services/AccountLookup.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/services/RecordLists.h"
#include "smtp/MailAddress.h"
#include "smtp/Message.h"

namespace Mailcore {

bool AccountLookup::CheckDefaultSMTPAccount(const QString& defaultAccount) {
    if (defaultAccount.trimmed().isEmpty())
        return false;
    const QStringList fields = defaultAccount.split(u'\t');
    const auto field = [&](int index) {
        return fields.value(index);
    };
    const Qpx::Message msg;
    return !field(0).isEmpty() && !field(1).isEmpty() &&
           (field(3) != u"Y" || !field(4).isEmpty()) && !field(7).isEmpty() &&
           msg.CheckMailAddr(field(7)) && (field(9).isEmpty() || msg.CheckMailAddr(field(9)));
}

bool AccountLookup::CheckDefaultSMTPAccount() {
    return CheckDefaultSMTPAccount(Options::Shared().psSMTPOpt[0]);
}

QString AccountLookup::GetSMTPAccount(const QString& EmailAddr) {
    return GetSMTPAccount(DataFolders::Paths().psSMTPFile, EmailAddr,
                          Options::Shared().psSMTPOpt[0]);
}

QString AccountLookup::GetSMTPAccount(const QString& smtpFile, const QString& EmailAddr,
                                      const QString& defaultAccount) {
    if (EmailAddr.isEmpty())
        return {};
    // Only the address field: a deleted account's address in another account's user name or
    // receipt field must not send through that account unasked. One mailbox in any spelling;
    // of two accounts with one address, the default is the one the user chose.
    const QString mailbox = Qpx::MailAddress::Mailbox(EmailAddr);
    QString first;
    for (const QStringList& fields : RecordLists::Records(smtpFile)) {
        if (Qpx::MailAddress::Mailbox(fields.value(7)) != mailbox)
            continue;
        const QString line = fields.join(u'\t');
        if (line.compare(defaultAccount, Qt::CaseInsensitive) == 0)
            return line;
        if (first.isEmpty())
            first = line;
    }
    return first;
}

} // namespace Mailcore
