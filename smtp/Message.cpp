#include "smtp/Message.h"

namespace Qpx {

namespace {

bool blank(const QString& text) {
    return text.count(QLatin1Char(' ')) == text.size();
}

} // namespace

QString Message::CharSet() const {
    return blank(m_charSet) ? QStringLiteral("UTF-8") : m_charSet;
}

QString Message::Priority() const {
    return blank(m_priority) ? QStringLiteral("3") : m_priority;
}

bool Message::CheckMailAddr(const QString& MailAddr) const {
    static const QString forbidden = QStringLiteral("!#$%^&*()=+{}[]|\\;:'/?>,< ");
    if (MailAddr.contains('"') || MailAddr.contains(QLatin1String("..")))
        return false;
    for (const QChar c : MailAddr) {
        // Control characters would let an address carry a line break into a command.
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    const qsizetype at = MailAddr.indexOf('@');
    if (at <= 0)
        return false;
    const QString domain = MailAddr.mid(at + 1);
    const qsizetype dot = domain.indexOf('.');
    return dot > 0 && !domain.contains('@') && dot + 1 < domain.size();
}

} // namespace Qpx
