#pragma once

#include <QString>

#include <optional>

namespace Mailcore {

// The one SMTP account and the one proxy of an older version's options file, turned into
// record lines of this version.
class OlderOptions {
public:
    enum class Outcome {
        None,       // no usable server address (3 characters or fewer): nothing to add
        Line,       // the line is ready
        Unprotected // the password could not be protected; the line must not be written
    };

    struct Converted {
        Outcome outcome = Outcome::None;
        QString line;
    };

    static constexpr auto AccountSection = "SMTP Account";
    static constexpr auto ProxySection = "Proxy Server";

    explicit OlderOptions(QString optionsFile) : file_(std::move(optionsFile)) {}

    // The SMTPAccount line: eleven fields, "Y" for SSL and logon only when the value is
    // exactly "True", the password protected.
    Converted SMTPAccountLine() const;
    // The ProxyServer line: seven fields, likewise.
    Converted ProxyServerLine() const;

    // An options file's bytes without the older version's clear "Passwd" keys of the account
    // and proxy sections; every other line as it was.
    static QByteArray WithoutPasswords(const QByteArray& optionsBytes);

private:
    QString read(const char* section, const char* key) const;
    static Converted finish(QStringList fields, qsizetype passwordField);

    QString file_;
};

} // namespace Mailcore
