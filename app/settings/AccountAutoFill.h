#pragma once

#include <QString>

namespace Tavrel {

// What the account dialog derives from the user name while it is typed: the display name and
// the e-mail address (which the receipt boxes then copy).
struct AccountAutoFill {
    QString DispName;
    QString EmailAddr;

    // A user with an at sign gives its part before it and itself; otherwise the user and the
    // user at the server's domain (the server's text after its first dot, or all of it).
    static AccountAutoFill FromUser(const QString& user, const QString& server);
};

} // namespace Tavrel
