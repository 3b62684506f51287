/*
 * Parses single fields of stored account lines into the values the SMTP set-up needs, each as an
 * optional, so a bad field is refused instead of replaced by a default.
 */
#include "mailcore/services/SmtpRecord.h"

#include "mailcore/data/PasswordField.h"

#include <QStringList>

namespace Mailcore {

std::optional<Qpx::enuProtocol> SmtpRecord::ProtocolOf(const QString& letter) {
    if (letter == u"N")
        return Qpx::qpxNone;
    if (letter == u"S" || letter == u"Y")
        return Qpx::qpxSSL;
    if (letter == u"T")
        return Qpx::qpxTLS;
    return std::nullopt;
}

std::optional<qint32> SmtpRecord::Number(const QString& text) {
    const QString digits = text.trimmed();
    // The five-digit cap keeps toInt in range before the bound test: "070000" is refused by its
    // length, "99999" by the 65535 bound.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint32 port = digits.toInt();
    return port >= 1 && port <= 65535 ? std::optional<qint32>(port) : std::nullopt;
}

QString SmtpRecord::KeyUnread(const QString& accountLine) {
    const QStringList account = accountLine.split(u'\t');
    return account.value(3) == u"Y" ? PasswordField::KeyUnread(account.value(5)) : QString();
}

} // namespace Mailcore
