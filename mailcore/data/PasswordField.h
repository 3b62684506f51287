#pragma once

#include <QString>

#include <optional>

namespace Mailcore {

// The password field of account and proxy records: the password protected for this user, as
// Base64 on one line. A field that does not unprotect is a clear password of an older record.
class PasswordField {
public:
    // The field for a password: empty for an empty password; nothing when it cannot be
    // protected. Each call gives another text for the same password.
    static std::optional<QString> Protect(const QString& password);

    // The password in clear.
    static QString Read(const QString& field);
};

} // namespace Mailcore
