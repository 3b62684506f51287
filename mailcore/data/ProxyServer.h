#pragma once

#include <QString>

#include <optional>

namespace Mailcore {

// One proxy server as the proxy dialog holds it; its record is one line of proxy.dll.
struct ProxyServer {
    QString Protocol = QStringLiteral("Socks5");
    QString Host;
    QString Port;
    bool Logon = false;
    QString User;
    QString Password; // in clear

    static constexpr QLatin1StringView EndMark{"/PSEND"};

    // The record line: seven Tab-separated fields, texts trimmed except the protocol and the
    // password, the password protected. Nothing when the password cannot be protected.
    std::optional<QString> ToLine() const;
};

} // namespace Mailcore
