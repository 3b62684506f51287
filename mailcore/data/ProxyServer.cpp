/*
 * Serializes the proxy to one Tab-separated record line, protecting the password first so no line
 * is made when protection fails.
 */
#include "mailcore/data/ProxyServer.h"

#include "mailcore/data/PasswordField.h"
#include "mailcore/data/RecordField.h"

#include <QStringList>

namespace Mailcore {

std::optional<QString> ProxyServer::ToLine() const {
    const std::optional<QString> password = PasswordField::Protect(Password);
    if (!password)
        return std::nullopt;
    // The protocol is only blanked, so its edge spaces stay; Logon is written as "Y" or "N", and
    // EndMark closes the line.
    const QStringList fields{RecordField::Blanked(Protocol),
                             RecordField::Trimmed(Host),
                             RecordField::Trimmed(Port),
                             QLatin1String(Logon ? "Y" : "N"),
                             RecordField::Trimmed(User),
                             *password,
                             EndMark};
    return fields.join(QLatin1Char('\t'));
}

} // namespace Mailcore
