#include "mailcore/services/SmtpRecord.h"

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
    bool ok = false;
    const qint32 number = text.toInt(&ok);
    return ok ? std::optional<qint32>(number) : std::nullopt;
}

} // namespace Mailcore
