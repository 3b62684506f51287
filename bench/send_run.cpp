// links: mailcore
// One send through the main program's send procedure, for the drivers in bench/ that set it
// beside Python's smtplib (send_compare.py):
//
//   send_run merge PORT COUNT   one-by-one merge to COUNT recipients, AUTH LOGIN on each
//   send_run bulk PORT COUNT    one message to COUNT recipients at once
//
// The server is on 127.0.0.1:PORT and takes any logon. Prints the seconds the send took and the
// process's peak resident size ("seconds 1.234 peak_kB 5678"); exits 1 when not every message
// was accepted.
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendProcedure.h"
#include "mailcore/services/MacroStore.h"

#include "ProcessMemory.h"
#include "SilentHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

QString Recipients(bool named, int count) {
    QString to;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            to += u", ";
        to += named ? QStringLiteral("Reader %1 <reader%1@example.org>").arg(i)
                    : QStringLiteral("reader%1@example.org").arg(i);
    }
    to.squeeze(); // held as a field's text would be, without the growth room
    return to;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + u"/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config").toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool merge = args.value(1) == u"merge";
    const int port = args.value(2).toInt();
    const int count = args.value(3).toInt();
    if ((!merge && args.value(1) != u"bulk") || port <= 0 || count <= 0) {
        std::fprintf(stderr, "usage: send_run merge|bulk PORT COUNT\n");
        return 2;
    }
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang"));
    if (!Mailcore::DataFolders::InitDataFolders())
        return 2;
    const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
    if (!WriteFile(
            paths.psSMTPFile,
            QStringLiteral("127.0.0.1\t%1\tN\tY\tuser\tsecret\tMe\tme@example.org\t\t\t/SAEND\r\n")
                .arg(port)) ||
        !WriteFile(paths.psMacrosFile,
                   Mailcore::MacroStore::DefaultLines().join(QStringLiteral("\r\n")) + u"\r\n"))
        return 2;
    Mailcore::MessageFields fields;
    fields.Account = fields.Sender = fields.ReplyTo = QStringLiteral("me@example.org");
    fields.To = Recipients(merge, count);
    fields.PlainText = true;
    fields.OneByOne = merge;
    Bench::SilentHost host;
    QElapsedTimer timer;
    timer.start();
    const auto result = Mailcore::SendProcedure(host).Run(fields);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("seconds %.4f peak_kB %lld\n", seconds,
                ProcessMemory::StatusBytes("VmHWM:") / 1024);
    return result.sent == (merge ? count : 1) ? 0 : 1;
}
