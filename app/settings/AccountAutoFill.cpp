/*
 * Derives a display name and an e-mail address from a typed user name and a server name.
 */
#include "app/settings/AccountAutoFill.h"

namespace Tavrel {

AccountAutoFill AccountAutoFill::FromUser(const QString& user, const QString& server) {
    const qsizetype at = user.indexOf(u'@');
    if (at >= 0)
        return {user.left(at), user};
    // Server "a.b.c" gives the domain "b.c"; a server without a dot is used whole.
    const qsizetype dot = server.indexOf(u'.');
    const QString domain = dot >= 0 ? server.mid(dot + 1) : server;
    return {user, user + u'@' + domain};
}

} // namespace Tavrel
