// Each connection takes its proxy and its proxy logon from the current properties alone.
#include "smtp/SMTP.h"
#include "tests/smtp/SmtpEvents.h"
#include "tests/support/peers/RecordingProxy.h"
#include "tests/support/peers/SmtpServer.h"

#include <gtest/gtest.h>

using namespace Qpx;

// The proxy lists are cumulative over the loop. A's list keeps its single entry through the second
// and third cases, so neither later connection reached A or reused A's logon. B's list gains its
// one entry only in the second case.
TEST(ProxyCredentials, GoOnlyToTheProxyTheyBelongTo) {
    Peers::SmtpServer server;
    Peers::RecordingProxy a;
    Peers::RecordingProxy b;
    ASSERT_TRUE(server.isRunning());
    ASSERT_NE(a.port(), 0);
    ASSERT_NE(b.port(), 0);
    struct Case {
        const char* what;
        QString host;
        int port;
        QString user;
        QStringList seenByA;
        QStringList seenByB;
    };
    const Case cases[] = {
        {"A with a user", "127.0.0.1", a.port(), "ua", {"02 ua pa"}, {}},
        {"B without a user", "127.0.0.1", b.port(), "", {"02 ua pa"}, {"00 - -"}},
        {"no proxy", "", 0, "", {"02 ua pa"}, {"00 - -"}},
    };
    // Each case sets every proxy property anew before Connect, clearing the password along with
    // the user. A setting from an earlier case could therefore only leak through state the object
    // keeps itself.
    SMTP smtp; // one object for all three, as a caller reuses it
    int sent = 0;
    for (const Case& c : cases) {
        SmtpEvents events(smtp);
        smtp.ProxyHost(c.host);
        smtp.ProxyPort(c.port);
        smtp.ProxyUser(c.user);
        smtp.ProxyPasswd(c.user.isEmpty() ? QString() : QStringLiteral("pa"));
        smtp.Connect("127.0.0.1", server.port());
        Message msg;
        msg.SenderAddress("s@example.org");
        auto to = std::make_shared<Contact>();
        to->EmailAddr("r@example.org");
        msg.Receivers()->Add(to);
        EXPECT_TRUE(smtp.SendMsg(msg)) << c.what;
        EXPECT_TRUE(events.errors.isEmpty()) << c.what;
        smtp.Disconnect();
        EXPECT_EQ(server.messages().size(), ++sent) << c.what;
        EXPECT_EQ(a.connections(), c.seenByA) << c.what;
        EXPECT_EQ(b.connections(), c.seenByB) << c.what;
    }
}
