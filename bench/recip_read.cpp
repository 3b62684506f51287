// links: mailcore
// A command-line reader for bench/compare.sh: reads the recipients of one file (CSV, TXT with
// tabs, XLSX or XLS; name in the first column, address in the second; every sheet) as the main
// program does, once, cold, and prints the count and the seconds the read took inside the
// process.
//
//   recip_read PATH
#include "mailcore/recipients/RecipientReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: recip_read PATH\n";
        return 2;
    }
    const QString path = app.arguments()[1];
    const QString separator =
        path.endsWith(QLatin1String(".csv")) ? QStringLiteral(",") : QStringLiteral("\t");
    const Mailcore::RecipientReader reader;
    QElapsedTimer timer;
    timer.start();
    const QStringList rows =
        reader.Read(path, QStringLiteral("2"), separator, [](const QStringList&) {
            return Mailcore::SheetChoice{Mailcore::SheetChoice::Kind::All, {}};
        });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QTextStream(stdout) << rows.size() << ' ' << seconds << '\n';
    return rows.isEmpty() ? 1 : 0;
}
