#pragma once

#include "smtp/Enums.h"

#include <QString>

#include <optional>

namespace Mailcore {

// Reading the fields of account and proxy lines as the connection set-up takes them.
class SmtpRecord {
public:
    // "N" plain, "S" and the older "Y" TLS from the first byte, "T" STARTTLS, compared with
    // case; nothing for any other letter.
    static std::optional<Qpx::enuProtocol> ProtocolOf(const QString& letter);
    // A stored port: a whole number 1 ... 65535 in digits; nothing for any other text, so a
    // port is never connected as another one (the component would take 25 or 1080 instead).
    static std::optional<qint32> Number(const QString& text);
    // Why an account that logs on cannot open its sealed password (its key file cannot be read,
    // named); empty when it logs on without one, or the key can be read. No logon is tried then:
    // a wrong password over and over can lock the account at its server.
    static QString KeyUnread(const QString& accountLine);
};

} // namespace Mailcore
