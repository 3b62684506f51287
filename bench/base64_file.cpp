// links: fundal
// A command-line Base64 for bench/compare.sh, timed as a whole process beside coreutils base64:
// encodes a file as an attachment is encoded (the text to standard output), or decodes a
// Base64 text file into a new file.
//
//   base64_file encode IN
//   base64_file decode IN OUT
#include "foundation/Base64.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Fundal::Base64 base64;
    if (args.size() == 3 && args[1] == QLatin1String("encode")) {
        const QByteArray text = base64.EncodeFile(args[2]).toLatin1();
        return !text.isEmpty() && std::fwrite(text.constData(), 1, text.size(), stdout) ==
                                      static_cast<size_t>(text.size())
                   ? 0
                   : 1;
    }
    if (args.size() == 4 && args[1] == QLatin1String("decode")) {
        QFile in(args[2]);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        return base64.DecodeToFile(QString::fromLatin1(in.readAll()), args[3]) ? 1 : 0;
    }
    QTextStream(stderr) << "usage: base64_file encode IN | base64_file decode IN OUT\n";
    return 2;
}
