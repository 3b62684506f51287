// Envelopes past the old 16-bit limit, against a server that only counts.
#include "smtp/SMTP.h"
#include "tests/smtp/SmtpEvents.h"
#include "tests/support/peers/CountingServer.h"

#include <gtest/gtest.h>

using namespace Qpx;

TEST(RecipientCount, EveryRecipientOfALargeBulkEnvelopeIsServed) {
    Peers::CountingServer server;
    ASSERT_NE(server.port(), 0);
    int expected = 0;
    for (const int n : {32766, 32767, 32768, 100000}) {
        Message msg;
        msg.SenderAddress("s@example.org");
        msg.CustomSender()->EmailAddr("s@example.org");
        // To and Cc reach the header writer too; Bcc only the envelope
        for (int i = 1; i <= n; ++i) {
            auto contact = std::make_shared<Contact>();
            contact->EmailAddr(QStringLiteral("r%1@example.org").arg(i));
            (i % 3 == 0 ? msg.BCC() : i % 3 == 1 ? msg.Receivers() : msg.CC())->Add(contact);
        }
        SMTP smtp;
        SmtpEvents events(smtp);
        smtp.Connect("127.0.0.1", server.port());
        EXPECT_TRUE(smtp.SendMsg(msg)) << n;
        EXPECT_TRUE(events.errors.isEmpty()) << n;
        smtp.Disconnect();
        const QList<Peers::CountedMail> mails = server.mails(++expected);
        ASSERT_EQ(mails.size(), expected) << n;
        EXPECT_EQ(mails.last().recipients, n);
    }
}
