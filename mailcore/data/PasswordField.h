#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Mailcore {

// The password field of account and proxy records: "sealed1:", the id of the user's key, ":",
// and the password protected with that key as Base64, all on one line. A field without the
// prefix is a clear password of an older record (or one protected before fields carried the
// prefix). A sealed field that cannot be opened (another key, damage) reads as empty, so it is
// never sent as a password, and the problem is reported once per process.
class PasswordField {
public:
    static constexpr QLatin1StringView Prefix{"sealed1:"};

    // The field for a password: empty for an empty password; nothing when it cannot be
    // protected because the key file is there but unusable (it is never replaced). A missing
    // key is made. Each call gives another text for the same password.
    static std::optional<QString> Protect(const QString& password);

    // The password in clear; empty for a sealed field that cannot be opened.
    static QString Read(const QString& field);

    // Why a sealed field cannot be opened because the key file is there but cannot be read
    // (naming it); empty for any other field or key.
    static QString KeyUnread(const QString& field);

    // Where problems go: the text of a message key. The default writes it to standard error.
    using Reporter = std::function<void(const QString& text)>;
    static void SetReporter(Reporter reporter);
    // Forgets which problems were reported, so each is reported again once.
    static void ResetReports();
};

} // namespace Mailcore
