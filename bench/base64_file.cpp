// links: fundal_core
// A command-line Base64 for bench/compare.sh, timed as a whole process beside coreutils base64:
// encodes a file with the text API (the text to standard output) or decodes a Base64 text file
// into a new file. The text passes between file and QString through one small buffer, so the
// process holds no more than the calls themselves need; it loads no more than the Base64 class
// does (the attachment path, with the SMTP client's libraries, is bench/base64_attach).
//
//   base64_file encode IN
//   base64_file decode IN OUT
#include "foundation/Base64.h"
#include "platform/charset/LargeBuffer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

#include <optional>

#include <unistd.h>

namespace {

constexpr qsizetype Step = 64 * 1024;

// toLatin1, unlike QStringEncoder, narrows many characters at once.
bool WriteLatin1(const QString& text) {
    QFile out;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    for (qsizetype at = 0; at < text.size(); at += Step) {
        const QByteArray block =
            QStringView(text).sliced(at, qMin(Step, text.size() - at)).toLatin1();
        if (out.write(block) != block.size())
            return false;
    }
    return true;
}

std::optional<QString> ReadLatin1(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QString text = Platform::LargeBuffer::Text(file.size());
    QStringDecoder latin1(QStringDecoder::Latin1);
    QByteArray block(Step, Qt::Uninitialized);
    QChar* at = text.data();
    for (qint64 left = file.size(); left > 0;) {
        const qint64 n = file.read(block.data(), qMin<qint64>(Step, left));
        if (n <= 0)
            return std::nullopt;
        at = latin1.appendToBuffer(at, QByteArrayView(block.constData(), n));
        left -= n;
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Fundal::Base64 base64;
    if (args.size() == 3 && args[1] == QLatin1String("encode")) {
        const QString text = base64.EncodeFile(args[2]);
        return !text.isEmpty() && WriteLatin1(text) ? 0 : 1;
    }
    if (args.size() == 4 && args[1] == QLatin1String("decode")) {
        const std::optional<QString> text = ReadLatin1(args[2]);
        return text && !base64.DecodeToFile(*text, args[3]) ? 0 : 1;
    }
    QTextStream(stderr) << "usage: base64_file encode IN | base64_file decode IN OUT\n";
    return 2;
}
