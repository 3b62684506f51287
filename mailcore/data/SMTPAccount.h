#pragma once

#include <QString>

#include <optional>

namespace Mailcore {

// One SMTP account as the account dialog holds it; its record is one line of smtp.dll.
struct SMTPAccount {
    enum class Security { None, SSL, TLS };

    QString Server;
    QString Port;
    Security Protocol = Security::None;
    bool Logon = false;
    QString User;
    QString Password; // in clear
    QString DispName;
    QString EmailAddr;
    QString ReceiptDispName;
    QString ReceiptEmailAddr;

    static constexpr QLatin1StringView EndMark{"/SAEND"};

    // The option that a stored letter chooses in the dialog; older records carry "Y" for SSL.
    static Security SecurityOf(const QString& letter);

    // The record line: eleven Tab-separated fields, texts trimmed (the password is not) and
    // the password protected. Nothing when the password cannot be protected.
    std::optional<QString> ToLine() const;
};

} // namespace Mailcore
