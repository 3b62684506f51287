// links: mailcore
// A command-line one-by-one merge for bench/compare.sh: sends COUNT personalised messages
// through the send procedure of the main program, over one connection with AUTH LOGIN (user
// "user", password "secret"), to a server on loopback, with the journal and the data folder of a
// fresh user (XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary folder).
//
//   merge_send PORT COUNT [--timed]
//
// Exits 0 when the server accepted every message; --timed prints the seconds of the send itself.
#include "MergeFolder.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendProcedure.h"

#include "SilentHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + u"/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config").toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool timed = args.size() == 4 && args[3] == QLatin1String("--timed");
    if (args.size() != 3 && !timed) {
        QTextStream(stderr) << "usage: merge_send PORT COUNT [--timed]\n";
        return 2;
    }
    const int count = args[2].toInt();
    if (!home.isValid() || !Bench::MakeMergeFolder(args[1]))
        return 2;
    Mailcore::MessageFields fields;
    fields.Account = fields.Sender = fields.ReplyTo = QStringLiteral("me@example.org");
    fields.To = Bench::RecipientList(count);
    fields.PlainText = true;
    fields.OneByOne = true;
    Bench::SilentHost host;
    Mailcore::SendProcedure procedure(host);
    QElapsedTimer timer;
    timer.start();
    const auto result = procedure.Run(fields);
    if (timed)
        QTextStream(stdout) << double(timer.nsecsElapsed()) / 1e9 << '\n';
    return result.sent == count ? 0 : 1;
}
