/*
 * Turns one address into three forms: the bytes for the envelope and headers, a case-folded key
 * for telling addresses apart, and a printable text for display. Wire first rejects any forbidden
 * character, then splits at the last "@". It keeps the local part only when it is ASCII and passes
 * the domain to wireDomain. Mailbox uses the same wireDomain, but when the domain has no ASCII
 * form it falls back to the domain as given.
 */
#include "smtp/MailAddress.h"

#include "platform/text/DomainName.h"

namespace Qpx {

namespace {

bool forbidden(QChar c) {
    // Up to 0x20 covers the controls and the plain space; isSpace adds blanks outside ASCII such
    // as U+00A0.
    return c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>' || c == u',' ||
           c.isSpace();
}

bool ascii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The domain as it goes on the wire; nothing when it has no ASCII form.
std::optional<QByteArray> wireDomain(const QString& domain) {
    // Only one trailing dot is dropped, so "example.com." becomes "example.com"; a domain of "."
    // alone ends up empty and is refused.
    QByteArray ace = ascii(domain) ? domain.toLatin1() : Platform::DomainName::ToAscii(domain);
    if (ace.endsWith('.'))
        ace.chop(1);
    if (ace.isEmpty())
        return std::nullopt;
    return ace;
}

} // namespace

bool MailAddress::HasNonAsciiLocalPart(const QString& address) {
    const qsizetype at = address.lastIndexOf(u'@');
    // With no "@" the whole address counts as the local part.
    return !ascii(QStringView(address).left(at < 0 ? address.size() : at));
}

std::optional<QByteArray> MailAddress::Wire(const QString& address) {
    for (const QChar c : address) {
        if (forbidden(c))
            return std::nullopt;
    }
    const qsizetype at = address.lastIndexOf(u'@');
    // With no "@" the address goes out unchanged when it is ASCII, so an empty one gives an empty
    // array.
    if (at < 0)
        return ascii(address) ? std::optional(address.toLatin1()) : std::nullopt;
    if (HasNonAsciiLocalPart(address))
        return std::nullopt;
    const std::optional<QByteArray> domain = wireDomain(address.mid(at + 1));
    if (!domain)
        return std::nullopt;
    return address.left(at + 1).toLatin1() + *domain;
}

QString MailAddress::Mailbox(const QString& address) {
    const qsizetype at = address.lastIndexOf(u'@');
    const QString domain = address.mid(at + 1);
    // With no "@", at + 1 is 0, so spelt is the whole address, only case-folded.
    const std::optional<QByteArray> wire = at < 0 ? std::nullopt : wireDomain(domain);
    // An address that cannot be sent is still told apart from others the same way.
    const QString spelt = address.left(at + 1) + (wire ? QString::fromLatin1(*wire) : domain);
    return spelt.toCaseFolded();
}

QString MailAddress::Visible(const QString& address) {
    QString shown;
    for (const QChar c : address) {
        // U+200D is not printable and becomes "[U+200D]"; U+2028 and U+2029 are replaced too,
        // since they would break a line.
        if (c.isPrint() && c.category() != QChar::Separator_Line &&
            c.category() != QChar::Separator_Paragraph)
            shown += c;
        else
            shown += QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return shown;
}

} // namespace Qpx
