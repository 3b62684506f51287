#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Qpx {

// An address as it goes on the wire, in the envelope and in headers. The domain goes out in
// its ASCII form (Platform::DomainName) without a trailing dot, which names the same domain and
// which strict servers refuse; a local part outside ASCII would need SMTPUTF8, which is not
// offered.
class MailAddress {
public:
    // The address's bytes; nothing when it holds a character that could change a command or
    // a header ("<", ">", ",", blanks, controls), a local part outside ASCII or a domain that
    // has no ASCII form. An empty address stays empty (the null sender).
    static std::optional<QByteArray> Wire(const QString& address);
    // The local part holds a character outside ASCII.
    static bool HasNonAsciiLocalPart(const QString& address);
    // The address as one mailbox for telling two apart, by what goes on the wire: the local
    // part as given and the domain's ASCII form, both without letter case, which mail servers
    // and routing ignore. Two spellings of one domain (Unicode and "xn--", full-width letters,
    // a soft hyphen, a trailing dot) give one mailbox.
    static QString Mailbox(const QString& address);
    // The address for a box or a log line: a character that cannot be seen, or that would
    // break the line, written as its code point ("[U+200D]").
    static QString Visible(const QString& address);
};

} // namespace Qpx
