#pragma once

#include <QString>

namespace Mailcore {

// Finding and checking stored account lines without any connection.
class AccountLookup {
public:
    // True when the default account line has a server, a port, a user when it logs on, a valid
    // address and, when given, a valid read-receipt address.
    static bool CheckDefaultSMTPAccount(const QString& defaultAccount);
    // The check of the loaded default account psSMTPOpt(0).
    static bool CheckDefaultSMTPAccount();

    // The line of the account file whose address field is EmailAddr's mailbox: the default
    // account's line when that is one of them, else the first. Empty when none is or the
    // address is empty.
    static QString GetSMTPAccount(const QString& smtpFile, const QString& EmailAddr,
                                  const QString& defaultAccount);
    // The lookup in the data folder's smtp.dll, the loaded default account first.
    static QString GetSMTPAccount(const QString& EmailAddr);
};

} // namespace Mailcore
