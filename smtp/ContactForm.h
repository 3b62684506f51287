#pragma once

#include "smtp/Contact.h"
#include "smtp/HeaderLine.h"

namespace Qpx {

// A contact as it stands in an address header: "name" <address>. The name is the display name,
// or the address before its "@" when the display name is blank. ASCII names go in quotes with
// \ and " escaped, other names as encoded words; control characters in a name become blanks.
class ContactForm {
public:
    // The pieces of the contact, the first without separator; none when the address holds no
    // "@".
    static QList<HeaderLine::Piece> Pieces(const Contact& contact);
    static QList<HeaderLine::Piece> Pieces(const QString& dispName, const QString& address);
    // Text for a header with every control character turned into a blank.
    static QString Blanked(const QString& text);
    static QByteArray HeaderText(const QString& text);
};

} // namespace Qpx
