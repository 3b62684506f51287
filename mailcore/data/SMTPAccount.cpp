/*
 * Maps stored security letters to SMTPAccount::Security and builds the account's eleven-field
 * Tab-separated record line. Text fields are blanked and trimmed, and the password is protected
 * first, so no line is made when protection fails.
 */
#include "mailcore/data/SMTPAccount.h"

#include "mailcore/data/PasswordField.h"
#include "mailcore/data/RecordField.h"

#include <QStringList>

namespace Mailcore {

SMTPAccount::Security SMTPAccount::SecurityOf(const QString& letter) {
    // "N" is none; "S" or "Y" is SSL; any other letter, an empty one included, reads as TLS.
    if (letter == QLatin1String("N"))
        return Security::None;
    if (letter == QLatin1String("S") || letter == QLatin1String("Y"))
        return Security::SSL;
    return Security::TLS;
}

std::optional<QString> SMTPAccount::ToLine() const {
    const std::optional<QString> password = PasswordField::Protect(Password);
    if (!password)
        return std::nullopt;
    // Indexed by the Security value as an integer, so the Nth letter is written for the enumerator
    // whose value is N.
    static const char* const letters[] = {"N", "S", "T"};
    const QStringList fields{RecordField::Trimmed(Server),
                             RecordField::Trimmed(Port),
                             QLatin1String(letters[static_cast<int>(Protocol)]),
                             QLatin1String(Logon ? "Y" : "N"),
                             RecordField::Trimmed(User),
                             *password,
                             RecordField::Trimmed(DispName),
                             RecordField::Trimmed(EmailAddr),
                             RecordField::Trimmed(ReceiptDispName),
                             RecordField::Trimmed(ReceiptEmailAddr),
                             EndMark};
    return fields.join(QLatin1Char('\t'));
}

} // namespace Mailcore
