// links: qpx
// A command-line client for bench/compare.sh: sends COUNT small messages to a server on
// loopback, each over its own connection, plain or over STARTTLS with AUTH LOGIN (user "user",
// password "secret"), as the main program's one-by-one send does.
//
//   smtp_burst plain|starttls PORT COUNT
//
// Exits 0 when the server accepted every message.
#include "smtp/SMTP.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: smtp_burst plain|starttls PORT COUNT\n";
        return 2;
    }
    const bool startTls = args[1] == QLatin1String("starttls");
    const int port = args[2].toInt();
    const int count = args[3].toInt();
    Qpx::Message msg;
    auto to = std::make_shared<Qpx::Contact>();
    to->DispName("Anna");
    to->EmailAddr("anna@example.org");
    msg.Receivers()->Add(to);
    msg.SenderAddress("sender@example.org");
    msg.Subject("Benchmark");
    msg.Content(QString("A short plain message.\r\n").repeated(20));
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        Qpx::SMTP smtp;
        if (startTls) {
            smtp.Protocol(Qpx::qpxTLS);
            smtp.SMTPUser("user");
            smtp.SMTPPasswd("secret");
        }
        smtp.Connect("127.0.0.1", port);
        sent += smtp.SendMsg(msg);
        smtp.Disconnect();
    }
    return sent == count ? 0 : 1;
}
