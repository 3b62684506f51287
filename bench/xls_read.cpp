// links: mailcore
// A command-line reader for bench/compare.sh: reads the recipients of every worksheet of one
// .xls workbook (name in column A, address in B) as the main program does and prints the count
// and the seconds the read took inside the process.
//
//   xls_read PATH
#include "mailcore/recipients/RecipientReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: xls_read PATH\n";
        return 2;
    }
    const Mailcore::RecipientReader reader;
    QElapsedTimer timer;
    timer.start();
    const QStringList rows =
        reader.ReadWorkbook(app.arguments()[1], QStringLiteral("2"), [](const QStringList&) {
            return Mailcore::SheetChoice{Mailcore::SheetChoice::Kind::All, {}};
        });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QTextStream(stdout) << rows.size() << ' ' << seconds << '\n';
    return rows.isEmpty() ? 1 : 0;
}
