/*
 * These tests drive Platform::SecureSocket, whose Connect, Receive and Send block, against small
 * inline Python servers and a QTcpServer. Each script prints its port as its first line, which the
 * test reads before connecting. They check that a wait runs no Qt events, and that a hang-up or
 * silence closes the socket and emits the matching Error number. A WaitCut shared with another
 * thread must end a wait after its grace. The last test checks that ErrorTable maps socket error
 * numbers to component codes and texts.
 */
#include "platform/securesocket/SecureSocket.h"
#include "platform/securesocket/WaitCut.h"
#include "smtp/ErrorTable.h"

#include <gtest/gtest.h>

#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/TestCa.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include <thread>

using Platform::SecureSocket;

namespace {

// A server on loopback that greets only after a pause; prints its port first.
constexpr auto SlowGreeting = R"(
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept(); time.sleep(0.6); c.sendall(b"220 slow\r\n"); c.recv(100)
)";

// A server that takes the connection and never answers.
constexpr auto HangUpNever = R"(
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept(); time.sleep(3600)
)";

// A server that takes the connection and closes it at once; with a certificate and key, after
// the TLS handshake and without a TLS goodbye.
constexpr auto HangUp = R"(
import socket, ssl, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
if len(sys.argv) > 1:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); ctx.load_cert_chain(sys.argv[1], sys.argv[2])
    c = socket.socket(fileno=ctx.wrap_socket(c, server_side=True).detach())
c.close()
)";

} // namespace

// A wait runs no events: the scheduler keeps its timers out of a send, and a program with
// windows sends from a worker thread.
TEST(SecureSocket, ProgramWithoutWindowsRunsNoTimersDuringAWait) {
    QProcess server;
    Peers::EndWithTest(server);
    server.start("/usr/bin/python3", {"-c", SlowGreeting});
    ASSERT_TRUE(server.waitForReadyRead(Testing::BusyMachineMs));
    // The script flushes its port line, so one readLine after waitForReadyRead gets it; 0 means
    // the line did not parse.
    const quint16 port = server.readLine().trimmed().toUShort();
    ASSERT_NE(port, 0);

    // A 10000 ms time-out is far above the 0.6 s pause, so Receive ends on the greeting and not on
    // a time-out.
    SecureSocket socket;
    socket.Timeout(10000);
    socket.Connect("127.0.0.1", port);
    ASSERT_EQ(socket.CurrentState(), SecureSocket::Connected);
    // During the 0.6 s wait, about 30 ticks of the 20 ms timer would fire if Receive ran events,
    // so ticks must stay 0.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    QByteArray data;
    EXPECT_TRUE(socket.Receive(data));
    EXPECT_EQ(data, "220 slow\r\n");
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(socket.Send("QUIT\r\n"));
    socket.Close();
    server.waitForFinished(5000);
}

TEST(SecureSocket, ServerThatHangsUpEndsTheWaitAtOnce) {
    const Peers::TestCa& ca = Peers::TestCa::trusted();
    ASSERT_TRUE(ca.isValid());
    // The server runs plain first, then with TLS from the first byte. In TLS mode Connect
    // completes the handshake, so IsEncrypted is already true before the server closes.
    for (const bool tls : {false, true}) {
        QProcess server;
        Peers::EndWithTest(server);
        server.start("/usr/bin/python3",
                     tls ? QStringList{"-c", HangUp, ca.certFile(), ca.keyFile()}
                         : QStringList{"-c", HangUp});
        ASSERT_TRUE(server.waitForReadyRead(Testing::BusyMachineMs));
        const quint16 port = server.readLine().trimmed().toUShort();
        ASSERT_NE(port, 0);
        SecureSocket socket;
        QList<int> errors;
        QObject::connect(&socket, &SecureSocket::Error,
                         [&errors](int number, const QString&) { errors << number; });
        // The 20 s time-out keeps the two outcomes apart. In the table below, 10054 is
        // qpxConnReset and 10060 is qpxTimeout, so the number shows the wait ended on the hang-up.
        socket.Timeout(20000);
        socket.SecurityMode(tls ? SecureSocket::TlsFromStart : SecureSocket::NoTls);
        socket.Connect("127.0.0.1", port);
        ASSERT_EQ(socket.CurrentState(), SecureSocket::Connected) << tls;
        EXPECT_EQ(socket.IsEncrypted(), tls);
        QByteArray data;
        EXPECT_FALSE(socket.Receive(data)) << tls;
        EXPECT_EQ(errors, QList<int>{10054}) << tls; // not the time-out's 10060

        // The reset leaves the socket Closed, the same state a time-out leaves.
        EXPECT_EQ(socket.CurrentState(), SecureSocket::Closed) << tls;
        server.waitForFinished(5000);
    }
}

TEST(SecureSocket, SilentServerTimesOut) {
    // Once listen() is called, the system completes the connection even though the test never
    // takes it, so Connect succeeds and only Receive waits.
    QTcpServer silent; // accepts, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    SecureSocket socket;
    QList<int> errors;
    QObject::connect(&socket, &SecureSocket::Error,
                     [&errors](int number, const QString&) { errors << number; });
    socket.Timeout(200);
    socket.Connect("127.0.0.1", silent.serverPort());
    ASSERT_EQ(socket.CurrentState(), SecureSocket::Connected);
    // A failed Receive leaves the buffer as it was. After the 200 ms time-out (10060, qpxTimeout)
    // the socket is Closed and a later Send fails.
    QByteArray data("untouched");
    EXPECT_FALSE(socket.Receive(data));
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(errors, QList<int>{10060});
    EXPECT_EQ(socket.CurrentState(), SecureSocket::Closed);
    EXPECT_FALSE(socket.Send("too late\r\n"));
}

// Another thread cuts the waits: a silent server is given up after the grace, long before the
// socket's own time-out, and a server that answers within the grace is still heard.
TEST(SecureSocket, ACutWaitEndsAfterItsGraceUnlessTheServerAnswers) {
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers);
        QProcess server;
        Peers::EndWithTest(server);
        // Silent, or greeting after a pause well within the grace.
        server.start("/usr/bin/python3", {"-c", answers ? SlowGreeting : HangUpNever});
        ASSERT_TRUE(server.waitForReadyRead(Testing::BusyMachineMs));
        const quint16 port = server.readLine().trimmed().toUShort();
        ASSERT_NE(port, 0);
        SecureSocket socket;
        QList<int> errors;
        QObject::connect(&socket, &SecureSocket::Error,
                         [&errors](int number, const QString&) { errors << number; });
        // A ten-minute socket time-out cannot end the wait within the test, so only the cut can.
        // The grace is 1 s for the silent server and 60 s for the slow one, which greets after 0.6
        // s.
        socket.Timeout(600000);
        auto cut = std::make_shared<Platform::WaitCut>(std::chrono::seconds(answers ? 60 : 1));
        socket.Cut(cut);
        socket.Connect("127.0.0.1", port);
        ASSERT_EQ(socket.CurrentState(), SecureSocket::Connected);
        // The slow server answers after the cut; a silent one is cut before or during the wait,
        // as it falls.
        if (answers)
            cut->Cut();
        // In the answering case Cut runs before Receive and again from the thread, yet the
        // greeting still arrives within the 60 s grace. For the silent server, the thread's Cut
        // lands before or during Receive, and either way the wait ends after 1 s.
        std::thread cutter([&cut] { cut->Cut(); });
        QElapsedTimer waited;
        waited.start();
        QByteArray data;
        const bool received = socket.Receive(data);
        cutter.join();
        EXPECT_LT(waited.elapsed(), 60000);
        EXPECT_EQ(received, answers);
        EXPECT_EQ(socket.WasCut(), !answers);
        // 11103 is qpxAbort in the table below, and WasCut tells a cut wait from one that ended on
        // data.
        EXPECT_EQ(errors, answers ? QList<int>{} : QList<int>{11103});
        if (answers) {
            EXPECT_EQ(data, "220 slow\r\n");
        }
    }
}

TEST(ErrorTable, EveryRowMapsItsSocketNumberToItsCodeAndText) {
    struct Case {
        int socketError; // 0: set by the component itself
        int code;
        int number;
        const char* text;
    };
    // Each row gives a socket error number, its code, that code's fixed number from 3000 to 3051,
    // and its text. A socket number of 0 marks a code the component raises itself.
    const Case cases[] = {
        {11103, Qpx::qpxAbort, 3000, "The blocking operation was cancelled by user."},
        {10048, Qpx::qpxAddrInUse, 3001,
         "The specified address is in use when connect to the SMTP server."},
        {10049, Qpx::qpxAddrInvalid, 3002, "The address of SMTP server is invalid."},
        {12012, Qpx::qpxAuthFailed, 3003, "An invalid UserName or Password was specified."},
        {12011, Qpx::qpxBlocked, 3004, "The user thread is blocking in another method."},
        {12013, Qpx::qpxCompileErr, 3005, "An error occured while compiling."},
        {12014, Qpx::qpxConnect, 3006, "A connection already exists."},
        {10053, Qpx::qpxConnAborted, 3007,
         "The connection was aborted due to timeout or other reasons."},
        {10061, Qpx::qpxConnReject, 3008, "The connection was forcefully rejected."},
        {10054, Qpx::qpxConnReset, 3009, "The connection was reset by the SMTP server."},
        {11100, Qpx::qpxUnknownErr, 3010, "An unknown error occurred."},
        {11102, Qpx::qpxIOErr, 3011, "An error has occured while performing a File I/O operation."},
        {12015, Qpx::qpxFormatErr, 3012, "The server was unable to interpret the query."},
        {12101, Qpx::qpxHeader, 3013, "The header is not properly terminated."},
        {11001, Qpx::qpxSMTPSvrNotFound, 3014, "The SMTP host name could not be resolved."},
        {10065, Qpx::qpxHostUnreach, 3015, "The SMTP host is not found."},
        {12005, Qpx::qpxInvalidHTTPURL, 3016, "The URL is unspecified or invalid."},
        {12021, Qpx::qpxInvalidMailAddress, 3017, "The email address specified is invalid."},
        {12001, Qpx::qpxInvalidParamA, 3018, "The value of parameter A is invalid."},
        {12002, Qpx::qpxInvalidParamB, 3019, "The value of parameter B is invalid."},
        {12003, Qpx::qpxInvalidParamC, 3020, "The value of parameter C is invalid."},
        {12004, Qpx::qpxInvalidParamD, 3021, "The value of parameter D is invalid."},
        {12009, Qpx::qpxInvalidAttr, 3022, "Invalid property assignment."},
        {10050, Qpx::qpxNetworkDown, 3023, "The state of network is down."},
        {10052, Qpx::qpxNetReset, 3024,
         "The connection has been broken due to keep-alive activity detecting a failure."},
        {10051, Qpx::qpxNetUnreach, 3025, "The network is unreachable."},
        {10013, Qpx::qpxAccessDisallowed, 3026, "The user does not have the proper permissions."},
        {10055, Qpx::qpxNoBufferSpace, 3027, "No buffer space is available."},
        {12020, Qpx::qpxNoCertificate, 3028, "There was an error in creating credentials."},
        {11004, Qpx::qpxNoData, 3029,
         "The requested name is valid but there is no data record of requested type."},
        {11003, Qpx::qpxNoRecover, 3030, "A non-recoverable error occurred."},
        {12022, Qpx::qpxNoSecure, 3031,
         "The secure communications is not available on this machine."},
        {10057, Qpx::qpxNoConnected, 3032, "There is no connection."},
        {12017, Qpx::qpxNameNotFound, 3033, "The name referred to in the query does not exist."},
        {12018, Qpx::qpxTypeNotSuport, 3034,
         "The server does not support the request type of query."},
        {10093, Qpx::qpxInterNotInit, 3035, "The network interface can not be initialized."},
        {12019, Qpx::qpxOperReject, 3036,
         "The server rejected to perform the specified operation."},
        {10042, Qpx::qpxOptionNotSupported, 3037, "The specified socket option not supported."},
        {11101, Qpx::qpxProtErr, 3038, "An error has occured in the protocol."},
        {12016, Qpx::qpxServerErr, 3039, "There was a failure on the server."},
        {12038, Qpx::qpxS5AddrTypeNotSupport, 3040,
         "The SOCKS5 server reported that the address type is not supported."},
        {12039, Qpx::qpxS5AuthFailed, 3041,
         "The SOCKS5 server rejected the connection because authorization failed."},
        {12037, Qpx::qpxS5CmdNotSupport, 3042,
         "The SOCKS5 server reported that the command is not supported."},
        {12035, Qpx::qpxS5ConnReject, 3043,
         "The SOCKS5 server reported that the host connection was rejected."},
        {12034, Qpx::qpxS5HostUnreach, 3044,
         "The SOCKS5 server reported that the host was unreachable."},
        {12033, Qpx::qpxS5NetUnreach, 3045,
         "The SOCKS5 server reported that the network was unreachable."},
        {12032, Qpx::qpxS5NoRuleSet, 3046,
         "The SOCKS5 server reported that the connection was not allowed by the ruleset."},
        {12031, Qpx::qpxS5ServerErr, 3047, "The SOCKS5 server reported a general failure."},
        {12036, Qpx::qpxS5TTLExpired, 3048, "The SOCKS5 server reported that the TTL has expired."},
        {10060, Qpx::qpxTimeout, 3049, "The timeout error occurred for requested operation."},
        {11002, Qpx::qpxTryAgain, 3050, "The SMTP server can not be resolved."},
        {0, Qpx::qpxConnectFirst, 3051,
         "Before sending mail, must connect to the SMTP server first!"},
    };
    // The loop checks that each enum value equals its listed number, that Text gives the exact
    // message, and that the socket number maps back to the code; rows with 0 skip that mapping.
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, c.number) << c.text;
        EXPECT_EQ(Qpx::ErrorTable::Text(c.code), c.text) << c.number;
        if (c.socketError != 0) {
            EXPECT_EQ(Qpx::ErrorTable::CodeOfSocketError(c.socketError), c.code) << c.socketError;
        }
    }
    // A number outside the table, such as 4242, and 0 both map to code 0, whose text is empty.
    for (const int unknown : {4242, 0}) {
        EXPECT_EQ(Qpx::ErrorTable::CodeOfSocketError(unknown), 0);
        EXPECT_EQ(Qpx::ErrorTable::Text(Qpx::ErrorTable::CodeOfSocketError(unknown)), "");
    }
}
