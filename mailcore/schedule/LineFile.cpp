#include "mailcore/schedule/LineFile.h"

#include "platform/charset/Ansi.h"

#include <QFile>
#include <QRegularExpression>

namespace Mailcore {

std::optional<QStringList> LineFile::Read(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = Platform::Ansi::Decode(file.readAll());
    if (text.isEmpty())
        return QStringList();
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace Mailcore
