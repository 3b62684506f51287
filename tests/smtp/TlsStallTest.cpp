// A TLS server that stops inside a record: the client waits on the socket until its time-out,
// without spinning, or goes on when the rest comes in time.
#include "smtp/SMTP.h"
#include "tests/smtp/SmtpEvents.h"
#include "tests/support/peers/StallingTlsServer.h"
#include "tests/support/peers/TestCa.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <ctime>

using namespace Qpx;
using Mode = Peers::StallingTlsServer::Mode;

namespace {

// CPU time used by the calling thread alone, in milliseconds; tv_sec 1 with tv_nsec 500000000
// gives 1000 + 500 = 1500.
qint64 ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

TEST(TlsStall, EndsAtTheTimeOutWithoutSpinningOrGoesOnWhenTheRestComes) {
    ASSERT_TRUE(Peers::TestCa::trusted().isValid());
    struct Case {
        const char* what;
        Mode mode;
        int timeoutMs;
        bool sent;
    };
    // Each case sets how the server stalls, the time-out the client gets, and whether the message
    // should still go out. The late case's 30 s time-out leaves room for the rest of the record
    // arriving 2 s late.
    const Case cases[] = {
        {"half a record, then silence", Mode::HalfRecord, 3000, false},
        {"the rest of the record 2 s late", Mode::LateRest, 30000, true},
        {"silence after the handshake", Mode::NoGreeting, 3000, false},
        {"silence instead of a handshake", Mode::NoHandshake, 3000, false},
    };
    // SocketTimeout is set through the class rather than one object, so the value in force before
    // the loop is kept and put back after it.
    const int shipped = SMTP::SocketTimeout();
    for (const Case& c : cases) {
        Peers::StallingTlsServer server(c.mode);
        ASSERT_NE(server.port(), 0) << c.what;
        SMTP::SocketTimeout(c.timeoutMs);
        SMTP smtp;
        SmtpEvents events(smtp);
        smtp.Protocol(qpxSSL);
        smtp.SMTPUser("user");
        smtp.SMTPPasswd("secret");
        Message msg;
        msg.SenderAddress("s@example.org");
        auto to = std::make_shared<Contact>();
        to->EmailAddr("r@example.org");
        msg.Receivers()->Add(to);
        msg.Content("Hello");

        QElapsedTimer clock;
        clock.start();
        const qint64 cpuBefore = ThreadCpuMs();
        smtp.Connect("127.0.0.1", server.port());
        const bool sent = smtp.SendMsg(msg);
        // Only Connect and SendMsg are measured, on this thread. With the 4x check below, a 3000
        // ms stall passes only if it used less than about 750 ms of CPU.
        const qint64 cpu = ThreadCpuMs() - cpuBefore;
        const qint64 elapsed = clock.elapsed();
        smtp.Disconnect();

        EXPECT_EQ(sent, c.sent) << c.what;
        if (c.sent) {
            EXPECT_TRUE(events.errors.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(events.errors.size(), 1) << c.what;
            EXPECT_EQ(events.errors.first().first, qpxTimeout) << c.what;
            // Elapsed time includes Connect, so a stall that gives up before the configured time
            // fails here.
            EXPECT_GE(elapsed, c.timeoutMs) << c.what;
        }
        // Waiting on the socket costs next to nothing; a loop that spins costs the whole time.
        EXPECT_LT(cpu * 4, elapsed) << c.what << ": " << cpu << " ms CPU in " << elapsed << " ms";
    }
    SMTP::SocketTimeout(shipped);
}
