/*
 * Tests an SMTP account or a proxy by building a private Qpx::SMTP from tab-separated record
 * lines. It connects, judges the connection state, and disconnects before returning. Proxy
 * settings are applied before Connect. Logon credentials are set only when the record's logon
 * field is "Y". The proxy test connects to the target taken from the settings, or to one given to
 * the constructor.
 */
#include "mailcore/services/ConnectionTests.h"

#include "mailcore/data/PasswordField.h"
#include "mailcore/data/UserSettings.h"
#include "mailcore/services/SmtpRecord.h"
#include "smtp/SMTP.h"

#include <QStringList>

#include <utility>

namespace Mailcore {

namespace {

constexpr qsizetype AccountFields = 11;
constexpr qsizetype ProxyFields = 7;

// Fields 1 to 5 are indexed directly, so callers first check that the record has seven fields. A
// port that is not a number leaves the object's own port.
void SetProxy(Qpx::SMTP& smtp, const QStringList& proxy) {
    smtp.ProxyHost(proxy[1].trimmed());
    if (const auto port = SmtpRecord::Number(proxy[2].trimmed()))
        smtp.ProxyPort(*port);
    if (proxy[3] == u"Y") {
        smtp.ProxyUser(proxy[4]);
        smtp.ProxyPasswd(PasswordField::Read(proxy[5]));
    }
}

} // namespace

ProxyTestTarget ProxyTestTarget::FromSettings() {
    ProxyTestTarget target;
    target.ProxyTestHost = UserSettings::Value(QStringLiteral("ProxyTestHost"));
    // A missing or non-numeric setting keeps the default port 80.
    if (const auto port = SmtpRecord::Number(UserSettings::Value(QStringLiteral("ProxyTestPort"))))
        target.Port = *port;
    return target;
}

ConnectionTests::ConnectionTests() : target_(ProxyTestTarget::FromSettings()) {}

ConnectionTests::ConnectionTests(ProxyTestTarget target) : target_(std::move(target)) {}

bool ConnectionTests::TestSMTPAccount(const QString& SMTPRecord, const QString& ProxyRecord) const {
    const QStringList account = SMTPRecord.split(u'\t');
    const QStringList proxy = ProxyRecord.split(u'\t');
    // A wrongly sized record, or an account key that cannot be read, fails before any connection
    // object is made.
    if (account.size() != AccountFields ||
        (!ProxyRecord.isEmpty() && proxy.size() != ProxyFields) ||
        !SmtpRecord::KeyUnread(SMTPRecord).isEmpty())
        return false;
    Qpx::SMTP smtp;
    // An unrecognised protocol field leaves the object's default protocol.
    if (const auto protocol = SmtpRecord::ProtocolOf(account[2]))
        smtp.Protocol(*protocol);
    if (!ProxyRecord.isEmpty())
        SetProxy(smtp, proxy);
    if (account[3] == u"Y") {
        smtp.SMTPUser(account[4]);
        smtp.SMTPPasswd(PasswordField::Read(account[5]));
    }
    bool ok = false;
    // A port that is not a number means no connect and a false result, but Disconnect still runs.
    if (const auto port = SmtpRecord::Number(account[1].trimmed())) {
        smtp.Connect(account[0].trimmed(), *port);
        // TestLogon is asked only once the state is connected.
        ok = smtp.State() == Qpx::qpxConnected && smtp.TestLogon();
    }
    smtp.Disconnect();
    return ok;
}

bool ConnectionTests::TestProxy(const QString& ProxyRecord) const {
    const QStringList proxy = ProxyRecord.split(u'\t');
    if (proxy.size() != ProxyFields)
        return false;
    Qpx::SMTP smtp;
    // qpxNone reaches the target through the proxy without an SMTP exchange.
    smtp.Protocol(Qpx::qpxNone);
    SetProxy(smtp, proxy);
    smtp.Connect(target_.ProxyTestHost, target_.Port);
    const bool ok = smtp.State() == Qpx::qpxConnected;
    smtp.Disconnect();
    return ok;
}

} // namespace Mailcore
