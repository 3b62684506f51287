/*
 * Turns a contact into address-header pieces. The address must hold an "@" and pass
 * MailAddress::Wire. The name (the display name, or the address before "@" when that is only
 * blanks) becomes one quoted ASCII piece or a run of encoded words, and the bracketed address
 * always follows after a space.
 */
#include "smtp/ContactForm.h"

#include "smtp/EncodedWord.h"
#include "smtp/MailAddress.h"

namespace Qpx {

namespace {

// True only when every UTF-16 unit is below 0x7F, so DEL and anything outside ASCII go to encoded
// words; an empty text counts as plain.
bool plainAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

// Longer names than this would fill a header line on their own; they are split into words.
constexpr qsizetype LongName = 900;

} // namespace

QString ContactForm::Blanked(const QString& text) {
    QString clean = text;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return clean;
}

QByteArray ContactForm::HeaderText(const QString& text) {
    return Blanked(text).toUtf8();
}

QList<HeaderLine::Piece> ContactForm::Pieces(const Contact& contact) {
    return Pieces(contact.DispName(), contact.EmailAddr());
}

QList<HeaderLine::Piece> ContactForm::Pieces(const QString& dispName, const QString& address) {
    const std::optional<QByteArray> wire = MailAddress::Wire(address);
    if (!address.contains('@') || !wire)
        return {};
    const bool blank = dispName.count(QLatin1Char(' ')) == dispName.size();
    const QString name = Blanked(blank ? address.left(address.indexOf('@')) : dispName);

    QList<HeaderLine::Piece> pieces;
    QByteArray quoted = name.toLatin1();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    // The length is taken after escaping, so each backslash or quote counts twice toward LongName.
    if (plainAscii(name) && quoted.size() < LongName) {
        pieces.append({"", '"' + quoted + '"'});
    } else {
        for (const QByteArray& w : EncodedWord::Words(name))
            pieces.append({pieces.isEmpty() ? "" : " ", w});
    }
    pieces.append({" ", '<' + *wire + '>'});
    return pieces;
}

} // namespace Qpx
