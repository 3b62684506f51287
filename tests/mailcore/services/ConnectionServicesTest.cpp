/*
 * Tests the SMTP connection services against loopback peers: SMTP servers in plain, TLS and
 * STARTTLS modes and a SOCKS5 proxy with a fixed user and password. The helpers build
 * tab-separated account and proxy lines. ConnectionTests checks logons and proxies, and
 * SmtpConnector builds a Qpx::SMTP through a factory and a proxy-switch callback. AccountLookup
 * validates account lines and finds them in a file by address. LoopbackSockets watches the peers'
 * ports, so a test can show that malformed input opened no connection at all.
 */
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/ConnectionTests.h"
#include "mailcore/services/SmtpConnector.h"
#include "smtp/SMTP.h"

#include "tests/support/MailboxSpellings.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/SocksProxy.h"
#include "tests/support/peers/TestCa.h"

#include "LoopbackSockets.h"
#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Mailcore;
using Peers::SmtpMode;

namespace {

// Eleven fields in the order server, port, security letter, logon switch, user, password, name,
// address, two more fields and "/SAEND". The AccountLookup cases treat field 3 as the logon switch
// and field 9 as the receipt address.
QString Account(quint16 port, const QString& letter, const QString& password = "secret",
                const QString& server = "127.0.0.1") {
    return QStringList{server, QString::number(port), letter, "Y", "user",  password,
                       "Desk", "desk@example.org",    "",     "",  "/SAEND"}
        .join(u'\t');
}

// Seven fields: type, host, port, logon switch, user, password and "/PSEND".
QString Proxy(quint16 port, const QString& password) {
    return QStringList{"Socks5", "127.0.0.1", QString::number(port), "Y", "puser",
                       password, "/PSEND"}
        .join(u'\t');
}

class ConnectionServicesTest : public ::testing::Test {
protected:
    // Every test here needs the test CA to be valid; the suite stops at once if it is not.
    static void SetUpTestSuite() { ASSERT_TRUE(Peers::TestCa::trusted().isValid()); }

    // A connector whose objects land in `slot`, with the proxy switch `use`.
    SmtpConnector Connector(const QString& use) {
        // Each ConnectSMTP that builds an object replaces slot and bumps made, so slot holds the
        // latest object for inspection. The switch callback is true only for exactly "True".
        return SmtpConnector(
            [this]() -> Qpx::SMTP& {
                slot = std::make_unique<Qpx::SMTP>();
                ++made;
                return *slot;
            },
            [use] { return use == u"True"; });
    }

    std::unique_ptr<Qpx::SMTP> slot;
    int made = 0;
};

TEST_F(ConnectionServicesTest, SecurityLetterChoosesTheConnection) {
    Peers::SmtpServer plain({.authRequired = true});
    Peers::SmtpServer tls({.mode = SmtpMode::Tls, .authRequired = true});
    Peers::SmtpServer startTls({.mode = SmtpMode::StartTls, .authRequired = true});
    ASSERT_TRUE(plain.isRunning() && tls.isRunning() && startTls.isRunning());
    struct Case {
        const char* letter;
        const Peers::SmtpServer& server;
        bool logsOn;
    };
    // Per the table, S and Y need implicit TLS and T needs STARTTLS, while N, lowercase s and the
    // unknown X log on in plain text. A TLS letter against a plain server fails, and so does N
    // against the STARTTLS server.
    const Case cases[] = {
        {"N", plain, true},    {"S", tls, true},    {"Y", tls, true},
        {"T", startTls, true}, {"s", plain, true},  {"X", plain, true},
        {"S", plain, false},   {"T", plain, false}, {"N", startTls, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConnectionTests().TestSMTPAccount(Account(c.server.port(), c.letter), {}),
                  c.logsOn)
            << c.letter << " on port " << c.server.port();
    }
    // With the switch off, Y gives an object using qpxSSL and T one using qpxTLS; each must still
    // log on afterwards.
    EXPECT_TRUE(Connector("False").ConnectSMTP(Account(tls.port(), "Y"), {}));
    EXPECT_EQ(slot->Protocol(), Qpx::qpxSSL);
    EXPECT_TRUE(slot->TestLogon());
    EXPECT_TRUE(Connector("False").ConnectSMTP(Account(startTls.port(), "T"), {}));
    EXPECT_EQ(slot->Protocol(), Qpx::qpxTLS);
    EXPECT_TRUE(slot->TestLogon());
    // The TestSMTPAccount calls above do not go through this factory, so only the two ConnectSMTP
    // calls count.
    EXPECT_EQ(made, 2);
}

TEST_F(ConnectionServicesTest, WrongPasswordFailsAndTheServerSeesTheConnectionClosed) {
    Peers::SmtpServer server({.authRequired = true});
    ASSERT_TRUE(server.isRunning());
    EXPECT_FALSE(ConnectionTests().TestSMTPAccount(Account(server.port(), "N", "wrong"), {}));
    // The server was reached, yet after the failed logon nothing stays open on its side.
    EXPECT_TRUE(LoopbackSockets::Reached(server.port()));
    EXPECT_TRUE(LoopbackSockets::PeerHoldsNoConnection(server.port()));
}

TEST_F(ConnectionServicesTest, StoredPasswordIsUnprotectedForTheLogon) {
    Peers::SmtpServer server({.authRequired = true});
    ASSERT_TRUE(server.isRunning());
    // The protected form differs from the plain password; both paths must turn it back into
    // "secret" before logging on.
    const auto field = PasswordField::Protect("secret");
    ASSERT_TRUE(field && *field != "secret");
    EXPECT_TRUE(ConnectionTests().TestSMTPAccount(Account(server.port(), "N", *field), {}));
    EXPECT_TRUE(Connector("False").ConnectSMTP(Account(server.port(), "N", *field), {}));
    EXPECT_EQ(slot->SMTPPasswd(), "secret");
}

TEST_F(ConnectionServicesTest, MalformedLinesConnectNothing) {
    Peers::SmtpServer server;
    Peers::SocksProxy proxy("puser", "ppass");
    ASSERT_TRUE(server.isRunning() && proxy.isRunning());
    // The proxy peer's own readiness probe may show; only new connections count.
    const QSet<quint16> before = LoopbackSockets::ClientPorts(proxy.port());
    const QSet<quint16> serverBefore = LoopbackSockets::ClientPorts(server.port());
    const QString good = Account(server.port(), "N");
    // A line one field short, one field too long, and a good account with a proxy line cut to six
    // fields; none may open a socket.
    const QString cases[][2] = {
        {good.section(u'\t', 0, 9), {}},
        {good + "\textra", {}},
        {good, Proxy(proxy.port(), "ppass").section(u'\t', 0, 5)},
    };
    for (const auto& [account, proxyLine] : cases)
        EXPECT_FALSE(ConnectionTests().TestSMTPAccount(account, proxyLine));
    EXPECT_FALSE(ConnectionTests().TestProxy(Proxy(proxy.port(), "ppass") + "\textra"));
    EXPECT_FALSE(Connector("False").ConnectSMTP(QString(), {}));
    // Dropping the first field shifts every other field left, so the line is one field short.
    EXPECT_FALSE(Connector("False").ConnectSMTP(good.section(u'\t', 1), {}));
    EXPECT_FALSE(LoopbackSockets::ReachedSince(server.port(), serverBefore));
    // QSet::contains with a set checks for a subset: the proxy has no client port that was not
    // there before.
    EXPECT_TRUE(before.contains(LoopbackSockets::ClientPorts(proxy.port())));
}

// A stored port connects to that port or nowhere: never to the port a wider number wraps to,
// nor to the component's default.
TEST_F(ConnectionServicesTest, AStoredPortThatIsNoPortConnectsNowhere) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    const QSet<quint16> before = LoopbackSockets::ClientPorts(server.port());
    QStringList fields = Account(server.port(), "N").split(u'\t');
    const QString stored = QString::number(server.port());
    // A decimal form, the port plus 65536, zero and a leading plus sign. With port 40000, 105536
    // would wrap to 40000 in 16 bits, yet it must connect nowhere.
    const QStringList ports{stored + ".0", QString::number(server.port() + 65536), "0",
                            "+" + stored};
    for (const QString& port : ports) {
        fields[1] = port;
        EXPECT_FALSE(Connector("False").ConnectSMTP(fields.join(u'\t'), {})) << port.toStdString();
    }
    EXPECT_FALSE(LoopbackSockets::ReachedSince(server.port(), before));
    // Restoring the plain number shows the rest of the line was valid all along.
    fields[1] = QString::number(server.port());
    EXPECT_TRUE(Connector("False").ConnectSMTP(fields.join(u'\t'), {}));
}

TEST_F(ConnectionServicesTest, ProxyIsUsedOnlyWhenItsSwitchIsExactlyTrue) {
    Peers::SmtpServer server({.authRequired = true});
    Peers::SocksProxy proxy("puser", "ppass");
    ASSERT_TRUE(server.isRunning() && proxy.isRunning());
    const QString account = Account(server.port(), "N");
    const QString wrongProxy = Proxy(proxy.port(), "nope");
    // With the switch on, the wrong proxy password makes the connection fail. With "False" or
    // lowercase "true" the proxy is skipped and the direct logon works.
    EXPECT_FALSE(Connector("True").ConnectSMTP(account, wrongProxy));
    EXPECT_TRUE(Connector("False").ConnectSMTP(account, wrongProxy));
    EXPECT_TRUE(Connector("true").ConnectSMTP(account, wrongProxy));
    // This slot is from the "true" call, which set no proxy host.
    EXPECT_TRUE(slot->ProxyHost().isEmpty());

    EXPECT_TRUE(Connector("True").ConnectSMTP(account, Proxy(proxy.port(), "ppass")));
    EXPECT_EQ(slot->ProxyHost(), "127.0.0.1");
    EXPECT_TRUE(slot->TestLogon());
    EXPECT_TRUE(ConnectionTests().TestSMTPAccount(account, Proxy(proxy.port(), "ppass")));
    EXPECT_FALSE(ConnectionTests().TestSMTPAccount(account, wrongProxy));
}

TEST_F(ConnectionServicesTest, SchedulerReadsTheSwitchFromTheOptionsFileAtEachCall) {
    ServicesTestFiles files;
    const QString options = files.Path("options.dll");
    // The returned callable rereads the file at each call, so a missing file gives false. Per the
    // cases, section, key and value match without case and spaces around '=' are allowed, but
    // "Yes" does not count.
    const auto use = SmtpConnector::ProxyUseFromFile(options);
    EXPECT_FALSE(use());
    ServicesTestFiles::WriteLines(options, {"[Proxy Server]", "Use=True"});
    EXPECT_TRUE(use());
    ServicesTestFiles::WriteLines(options, {"[proxy server]", "use = TRUE"});
    EXPECT_TRUE(use());
    ServicesTestFiles::WriteLines(options, {"[Proxy Server]", "Use=Yes"});
    EXPECT_FALSE(use());
}

TEST_F(ConnectionServicesTest, TestProxyReachesTheTargetOnlyWithTheRightPassword) {
    Peers::SmtpServer target;
    Peers::SocksProxy proxy("puser", "ppass");
    ASSERT_TRUE(target.isRunning() && proxy.isRunning());
    // ProxyTestTarget names the host and port that TestProxy asks the proxy to reach.
    const ConnectionTests tests(ProxyTestTarget{"127.0.0.1", target.port()});
    EXPECT_TRUE(tests.TestProxy(Proxy(proxy.port(), "ppass")));
    EXPECT_FALSE(tests.TestProxy(Proxy(proxy.port(), "wrong")));
    QString spaced = Proxy(proxy.port(), "ppass");
    // Spaces around the host field are tolerated.
    spaced.replace("\t127.0.0.1\t", "\t 127.0.0.1 \t");
    EXPECT_TRUE(tests.TestProxy(spaced));
}

TEST(AccountLookupTest, CheckDefaultSMTPAccount) {
    const auto line = [](QStringList fields) {
        return fields.join(u'\t');
    };
    // A valid account; each case overwrites one field of a copy.
    const QStringList valid{"smtp.example.org", "25", "N", "Y",     "user", "pw", "Desk",
                            "desk@example.org", "",   "",  "/SAEND"};
    struct Case {
        const char* name;
        int field;
        QString value;
        bool expected;
    };
    const Case cases[] = {
        {"valid", 6, "Desk", true},
        {"no server", 0, "", false},
        {"no port", 1, "", false},
        {"logon without user", 4, "", false},
        {"bad address", 7, "desk", false},
        {"good receipt address", 9, "r@example.org", true},
        {"bad receipt address", 9, "r@", false},
    };
    for (const Case& c : cases) {
        QStringList fields = valid;
        fields[c.field] = c.value;
        EXPECT_EQ(AccountLookup::CheckDefaultSMTPAccount(line(fields)), c.expected) << c.name;
    }
    // With the logon switch off, an empty user is accepted.
    QStringList noLogon = valid;
    noLogon[3] = "N";
    noLogon[4] = "";
    EXPECT_TRUE(AccountLookup::CheckDefaultSMTPAccount(line(noLogon)));
    // Only the first eight fields, still valid, so the later fields may be left off.
    EXPECT_TRUE(AccountLookup::CheckDefaultSMTPAccount(line(valid.mid(0, 8))));
    EXPECT_FALSE(AccountLookup::CheckDefaultSMTPAccount("   "));
}

// An address in another account's user name or receipt field is no account of its own.
TEST(AccountLookupTest, GetSMTPAccountMatchesTheAddressFieldOnly) {
    ServicesTestFiles files;
    const QString file = files.Path("smtp.dll");
    const QString byUser = "s1\t25\tN\tY\tann@example.org\tpw\tX\tx@example.org\t\t\t/SAEND";
    const QString byAddress = "s2\t25\tN\tN\t\t\tAnn\tann@example.org\t\t\t/SAEND";
    const QString byReceipt = "s3\t25\tN\tN\t\t\tR\tr@example.org\t\trcpt@example.org\t/SAEND";
    ServicesTestFiles::WriteLines(file, {byUser, "", byAddress, byReceipt});
    // The address field matches without case, so the first line, with the address only as user, is
    // skipped. So are the empty line and the address found only in the receipt field.
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "ANN@Example.org", {}), byAddress);
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "R@example.org", {}), byReceipt);
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "rcpt@example.org", {}), "");
    // A display name is not an address and finds nothing.
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "Ann", {}), "");
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "nobody@example.org", {}), "");
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "", {}), "");
    // A missing file yields an empty result rather than failing.
    EXPECT_EQ(AccountLookup::GetSMTPAccount(files.Path("missing.dll"), "ann@example.org", {}), "");
}

// An account is found by its mailbox in any spelling, stored in either.
TEST(AccountLookupTest, GetSMTPAccountFindsTheMailboxInEitherSpelling) {
    ServicesTestFiles files;
    const QString file = files.Path("smtp.dll");
    for (const Testing::MailboxSpelling& pair : Testing::MailboxSpellings()) {
        SCOPED_TRACE(pair.what);
        // Each spelling pair is tried both ways, with the file rewritten each time so that another
        // account comes first.
        for (const auto& [stored, asked] :
             {std::pair(pair.first, pair.second), std::pair(pair.second, pair.first)}) {
            const QString line = "s\t25\tN\tN\t\t\tMe\t" + stored + "\t\t\t/SAEND";
            ServicesTestFiles::WriteLines(file,
                                          {"o\t25\tN\tN\t\t\tO\to@example.org\t\t\t/SAEND", line});
            EXPECT_EQ(AccountLookup::GetSMTPAccount(file, asked, {}), line);
        }
    }
}

// Two accounts with one address: the default is the one that sends; without it, the first.
TEST(AccountLookupTest, OfTwoAccountsWithOneAddressTheDefaultIsFound) {
    ServicesTestFiles files;
    const QString file = files.Path("smtp.dll");
    const QString first = "s1\t25\tN\tN\t\t\tOne\tme@example.org\t\t\t/SAEND";
    // Differs from first by case and a trailing dot, yet counts as the same mailbox.
    const QString second = "s2\t25\tN\tN\t\t\tTwo\tME@example.org.\t\t\t/SAEND";
    const QString other = "s3\t25\tN\tN\t\t\tOther\tyou@example.org\t\t\t/SAEND";
    ServicesTestFiles::WriteLines(file, {first, second, other});
    // The third argument is the default line: when it is among the matches it wins, otherwise the
    // first match in file order.
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "me@example.org", second), second);
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "me@example.org", first), first);
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "me@example.org", other), first);
    EXPECT_EQ(AccountLookup::GetSMTPAccount(file, "me@example.org", {}), first);
}

TEST(AccountLookupTest, DataFolderAndLoadedDefaultAreUsedWithoutArguments) {
    // ResolvePaths supplies psSMTPFile, which the one-argument GetSMTPAccount reads.
    ASSERT_TRUE(DataFolders::ResolvePaths());
    const QString file = DataFolders::Paths().psSMTPFile;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    const QString line = "s\t25\tN\tN\t\t\tAnn\tann@example.org\t\t\t/SAEND";
    ServicesTestFiles::WriteLines(file, {line});
    EXPECT_EQ(AccountLookup::GetSMTPAccount("ann@example.org"), line);

    // Without arguments, CheckDefaultSMTPAccount validates the loaded default in psSMTPOpt[0];
    // once cleared, the check fails.
    Options::Shared().psSMTPOpt[0] = line;
    EXPECT_TRUE(AccountLookup::CheckDefaultSMTPAccount());
    Options::Shared().psSMTPOpt[0].clear();
    EXPECT_FALSE(AccountLookup::CheckDefaultSMTPAccount());
}

} // namespace
