#pragma once

#include <QString>

namespace Mailcore {

// The web server a proxy is asked to reach: a setting, so a test can name a server of its own.
struct ProxyTestTarget {
    QString ProxyTestHost = QStringLiteral("www.example.com");
    qint32 Port = 80;

    // The settings "ProxyTestHost" and "ProxyTestPort"; a port that is no number keeps 80.
    static ProxyTestTarget FromSettings();
};

// The options dialog's and the scheduler's tests of an account or a proxy, each on a private
// SMTP object that is disconnected and released again.
class ConnectionTests {
public:
    // The target from the settings, which both programs read.
    ConnectionTests();
    explicit ConnectionTests(ProxyTestTarget target);

    // True when the account connects and logs on, through the proxy line when it is not empty.
    // An account line of other than 11 fields, or a proxy line of other than 7, connects
    // nothing. Host and port fields are trimmed.
    bool TestSMTPAccount(const QString& SMTPRecord, const QString& ProxyRecord) const;

    // True when the proxy opens a connection to the test target; no data is exchanged.
    bool TestProxy(const QString& ProxyRecord) const;

private:
    ProxyTestTarget target_;
};

} // namespace Mailcore
