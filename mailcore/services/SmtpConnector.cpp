/*
 * Builds and connects one SMTP object per send. ConnectSMTP asks the injected factory for a fresh
 * object in the program's slot and asks the injected switch whether the proxy is used, then passes
 * both to the static Connect. Connect splits the tab-separated account and proxy lines and
 * configures the object field by field before connecting. The factory and the switch are both held
 * by value and checked at every call.
 */
#include "mailcore/services/SmtpConnector.h"

#include "mailcore/data/OptionFlag.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/services/SmtpRecord.h"
#include "platform/ini/IniFile.h"
#include "smtp/SMTP.h"

#include <utility>

namespace Mailcore {

SmtpConnector::SmtpConnector(NewSMTP newSMTP, ProxyUse proxyUse)
    : newSMTP_(std::move(newSMTP)), proxyUse_(std::move(proxyUse)) {}

SmtpConnector::ProxyUse SmtpConnector::LoadedProxyUse() {
    return [] {
        // Only element 0 is read, and the comparison is exact, so "true" or "TRUE" here means no
        // proxy, unlike the case-blind flag read of ProxyUseFromFile.
        return Options::Shared().psProxyOpt[0] == u"True";
    };
}

SmtpConnector::ProxyUse SmtpConnector::ProxyUseFromFile(const QString& optionsFile) {
    // The path is captured by value and the file is read on each call, so a change to the file
    // between sends takes effect on the next one.
    return [optionsFile] {
        return OptionFlag::IsTrue(Platform::IniFile::Read(
            optionsFile, QStringLiteral("Proxy Server"), QStringLiteral("Use")));
    };
}

bool SmtpConnector::ConnectSMTP(const QString& SMTPRecord, const QString& ProxyRecord) const {
    // Without a factory there is no object to set up, so nothing connects; a missing switch counts
    // as no proxy.
    if (!newSMTP_)
        return false;
    return Connect(newSMTP_(), SMTPRecord, ProxyRecord, proxyUse_ && proxyUse_());
}

bool SmtpConnector::Connect(Qpx::SMTP& smtp, const QString& SMTPRecord, const QString& ProxyRecord,
                            bool proxyUse) {
    const QStringList account = SMTPRecord.split(u'\t');
    // A letter ProtocolOf does not know leaves the protocol as the new object was made.
    if (const auto protocol = SmtpRecord::ProtocolOf(account.value(2)))
        smtp.Protocol(*protocol);
    if (proxyUse) {
        const QStringList proxy = ProxyRecord.split(u'\t');
        smtp.ProxyHost(proxy.value(1));
        // An empty port takes the proxy's usual one; any other text that is no port connects
        // nowhere rather than to another port.
        if (!proxy.value(2).trimmed().isEmpty()) {
            const auto proxyPort = SmtpRecord::Number(proxy.value(2));
            if (!proxyPort)
                return false;
            smtp.ProxyPort(*proxyPort);
        }
        // The proxy logon fields 4 and 5 are used only when field 3 is exactly "Y".
        if (proxy.value(3) == u"Y") {
            smtp.ProxyUser(proxy.value(4));
            smtp.ProxyPasswd(PasswordField::Read(proxy.value(5)));
        }
    }
    if (account.value(3) == u"Y") {
        smtp.SMTPUser(account.value(4));
        smtp.SMTPPasswd(PasswordField::Read(account.value(5)));
    }
    // The port is checked only after all set-up, so a bad port leaves the object configured but
    // never connected.
    const auto port = SmtpRecord::Number(account.value(1));
    if (account.value(0).isEmpty() || !port)
        return false;
    smtp.Connect(account.value(0), *port);
    // The state after Connect, not any return of it, decides the result.
    return smtp.State() == Qpx::qpxConnected;
}

} // namespace Mailcore
