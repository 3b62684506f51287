#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// A domain name in the form DNS and SMTP take, by UTS #46 non-transitional processing as
// current mail systems and browsers apply it: "ß", final sigma and the joiners are kept
// (straße.de is xn--strae-oqa.de, not strasse.de, which is another domain).
class DomainName {
public:
    // The ASCII form; empty when the name has none (a label too long, a joiner out of place,
    // mixed directions, a character no host name may hold: blanks, "_", punctuation).
    static QByteArray ToAscii(const QString& domain);
};

} // namespace Platform
