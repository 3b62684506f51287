// An SMTP server's replies of any bytes, as the client reads them through a logon (EHLO, AUTH
// LOGIN) and one message to two recipients: the input split at each NUL byte into what the
// server sends before the client's first command and after each command. A part the client
// leaves unanswered for 50 ms is followed by the next; after the last the server hangs up.
// links: qpx
#include "smtp/SMTP.h"
#include "tests/fuzz/FuzzInput.h"

#include <QCoreApplication>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A one-connection server on a loopback port of its own.
class ScriptedServer {
public:
    explicit ScriptedServer(QList<QByteArray> parts) : parts_(std::move(parts)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            __builtin_trap();
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        shutdown(listener_, SHUT_RDWR); // a client that never connected leaves accept()
        thread_.join();
        close(listener_);
    }
    int Port() const { return port_; }

private:
    void Serve() {
        const int peer = accept(listener_, nullptr, nullptr);
        if (peer < 0)
            return;
        for (const QByteArray& part : parts_) {
            if (send(peer, part.constData(), part.size(), MSG_NOSIGNAL) < 0 || !AwaitCommand(peer))
                break;
        }
        close(peer);
    }

    // True once a command line or the message data came, or after 50 ms of silence; false when
    // the client hung up.
    static bool AwaitCommand(int peer) {
        char buffer[65536];
        for (;;) {
            pollfd wait{peer, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0)
                return true;
            const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            if (buffer[got - 1] == '\n')
                return true;
        }
    }

    QList<QByteArray> parts_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    Qpx::SMTP::SocketTimeout(5000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptedServer server(Fuzz::Bytes(data, size).split('\0'));
    Qpx::Message msg;
    for (const char* address : {"anna@example.org", "bert@example.org"}) {
        auto to = std::make_shared<Qpx::Contact>();
        to->EmailAddr(QLatin1String(address));
        msg.Receivers()->Add(to);
    }
    msg.SenderAddress(QStringLiteral("sender@example.org"));
    msg.Subject(QStringLiteral("Replies"));
    msg.Content(QStringLiteral("A short message.\r\n"));
    Qpx::SMTP smtp;
    smtp.SMTPUser(QStringLiteral("user"));
    smtp.SMTPPasswd(QStringLiteral("secret"));
    smtp.Connect(QStringLiteral("127.0.0.1"), server.Port());
    smtp.SendMsg(msg);
    smtp.LastReply();
    smtp.RefusedRecipient();
    smtp.Disconnect();
    return 0;
}
