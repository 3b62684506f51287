#pragma once

#include <QString>

#include <functional>

namespace Qpx {
class SMTP;
}

namespace Mailcore {

// Turns an account line and a proxy line into a connected SMTP object. Both programs use it;
// what differs is passed in: where the new object goes (and so which handlers get its events)
// and how the proxy switch [Proxy Server] "Use" is read.
class SmtpConnector {
public:
    // Makes a new SMTP object in the program's own slot, releasing the one there before, with
    // its events connected to the program's handlers.
    using NewSMTP = std::function<Qpx::SMTP&()>;
    // True when sends go through the proxy line.
    using ProxyUse = std::function<bool()>;

    SmtpConnector(NewSMTP newSMTP, ProxyUse proxyUse);

    // The main program's switch: the loaded option psProxyOpt(0) is exactly "True".
    static ProxyUse LoadedProxyUse();
    // The scheduler's switch: the options file's [Proxy Server] "Use" read at every call.
    static ProxyUse ProxyUseFromFile(const QString& optionsFile);

    // True when the new object is connected. The object stays in the program's slot, connected
    // or not; the caller disconnects it.
    bool ConnectSMTP(const QString& SMTPRecord, const QString& ProxyRecord) const;

    // The set-up of one object: security from the letter of field 2 ("N" plain, "S" or "Y" TLS
    // from the first byte, "T" STARTTLS, any other letter plain), the proxy only when proxyUse,
    // the logon when field 3 is "Y" (passwords unprotected here), then Connect with the fields
    // as stored. False without a server or with a port that is not a number.
    static bool Connect(Qpx::SMTP& smtp, const QString& SMTPRecord, const QString& ProxyRecord,
                        bool proxyUse);

private:
    NewSMTP newSMTP_;
    ProxyUse proxyUse_;
};

} // namespace Mailcore
