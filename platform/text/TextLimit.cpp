/*
 * Checks the line-length limit with the shared LineReader rule and words the refusal.
 */
#include "platform/text/TextLimit.h"

#include "platform/text/LineReader.h"

#include <QDebug>

namespace Platform {

bool TextLimit::LinesFit(QByteArrayView bytes) {
    // A buffer no longer than the limit cannot hold a longer line, so it is accepted without
    // scanning.
    if (bytes.size() <= MaxLineBytes)
        return true;
    LineReader<QByteArrayView> lines(bytes);
    for (QByteArrayView line; lines.Next(line);) {
        if (line.size() > MaxLineBytes)
            return false;
    }
    return true;
}

QString TextLimit::Refusal(const QString& fileName) {
    // The limit is shown in whole MiB: 33554432 / 1048576 gives 32.
    return QStringLiteral("'%1' holds a line longer than %2 MB and is refused.")
        .arg(fileName)
        .arg(MaxLineBytes / (1024 * 1024));
}

void TextLimit::Report(const QString& fileName) {
    // noquote writes the message as it is, without the quotes QDebug otherwise puts around a
    // string.
    qWarning().noquote() << Refusal(fileName);
}

} // namespace Platform
