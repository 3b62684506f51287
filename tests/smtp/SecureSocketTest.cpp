#include "platform/securesocket/SecureSocket.h"
#include "smtp/ErrorTable.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using Platform::SecureSocket;

TEST(SecureSocket, SilentServerTimesOut) {
    QTcpServer silent; // accepts, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    SecureSocket socket;
    QList<int> errors;
    QObject::connect(&socket, &SecureSocket::Error,
                     [&errors](int number, const QString&) { errors << number; });
    socket.Timeout(200);
    socket.Connect("127.0.0.1", silent.serverPort());
    ASSERT_EQ(socket.CurrentState(), SecureSocket::Connected);
    QByteArray data("untouched");
    EXPECT_FALSE(socket.Receive(data));
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(errors, QList<int>{10060});
    EXPECT_EQ(socket.CurrentState(), SecureSocket::Closed);
    EXPECT_FALSE(socket.Send("too late\r\n"));
}

TEST(ErrorTable, SocketNumbersMapToCodesAndTexts) {
    struct Case {
        int socketError;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {10060, Qpx::qpxTimeout, "The timeout error occurred for requested operation."},
        {10061, Qpx::qpxConnReject, "The connection forcefully rejected."},
        {12039, Qpx::qpxS5AuthFailed,
         "The SOCKS5 server rejected the connection because authorization failed."},
        {11103, Qpx::qpxAbort, "The blocking operation was cancelled by user."},
        {11002, Qpx::qpxTryAgain, "The SMTP server can not be resolved."},
        {4242, 0, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Qpx::ErrorTable::CodeOfSocketError(c.socketError), c.code) << c.socketError;
        EXPECT_EQ(Qpx::ErrorTable::Text(Qpx::ErrorTable::CodeOfSocketError(c.socketError)), c.text)
            << c.socketError;
    }
    EXPECT_EQ(Qpx::ErrorTable::Text(Qpx::qpxConnectFirst),
              "Before sending mail, must connect to the SMTP server first!");
}
