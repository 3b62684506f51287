// links: qpx
// The message writer's path for an attachment, for bench/compare.sh, timed as a whole process
// beside coreutils base64: the file is written as the attachment part of a message, the whole
// message to standard output, as to the server. The file is read and encoded piece by piece.
//
//   base64_attach IN
#include "smtp/MimeWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: base64_attach IN\n";
        return 2;
    }
    QFile out;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    Qpx::Message msg;
    msg.SenderAddress(QStringLiteral("me@example.org"));
    auto attach = std::make_shared<Qpx::Attach>();
    attach->FileName(QFileInfo(args[1]).fileName());
    attach->FullName(args[1]);
    msg.Attachs()->Add(attach);
    Qpx::MimeWriter writer(
        msg, [&out](const QByteArray& bytes) { return out.write(bytes) == bytes.size(); },
        [](int) {});
    return writer.Write() ? 0 : 1;
}
