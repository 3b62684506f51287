#include "smtp/HeaderParameter.h"

#include "smtp/ContactForm.h"

namespace Qpx {

namespace {

// A value that can stand in quotes as it is. One with a quote or a backslash is encoded instead:
// readers that do not take the quoted-pair form would cut the name at the escaped quote.
bool plainQuotable(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == u'"' || c == u'\\')
            return false;
    }
    return true;
}

bool attributeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$&+-.^_`|~").contains(c);
}

// The value's UTF-8 bytes percent-encoded, in sections that never split a "%XX".
QList<QByteArray> encodedSections(const QString& value) {
    QList<QByteArray> sections{QByteArray()};
    for (const char c : value.toUtf8()) {
        const QByteArray piece =
            attributeChar(c)
                ? QByteArray(1, c)
                : '%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
        if (sections.last().size() + piece.size() > HeaderParameter::SectionLength)
            sections << QByteArray();
        sections.last() += piece;
    }
    return sections;
}

} // namespace

QList<HeaderLine::Piece> HeaderParameter::Pieces(const QByteArray& name, const QString& value) {
    const QString clean = ContactForm::Blanked(value);
    if (plainQuotable(clean) && clean.size() <= LongestQuoted)
        return {{"; ", name + "=\"" + clean.toLatin1() + '"'}};
    const QList<QByteArray> sections = encodedSections(clean);
    if (sections.size() == 1)
        return {{"; ", name + "*=utf-8''" + sections.first()}};
    QList<HeaderLine::Piece> pieces;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        pieces.append({"; ", name + '*' + QByteArray::number(i) + "*=" +
                                 (i == 0 ? QByteArray("utf-8''") : QByteArray()) + sections[i]});
    }
    return pieces;
}

} // namespace Qpx
