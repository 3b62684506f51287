/*
 * Copies the program's tips.dll into folder with each key line rewritten as key=key and every
 * other line only trimmed, joined by CRLF; an empty string means either file failed to open.
 */
#include "tips/KeyTipsFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace Testing {

QString WriteKeyTipsFile(const QString& folder) {
    QFile real(QStringLiteral(CORVIMO_LANG_DIR "/tips.dll"));
    if (!real.open(QIODevice::ReadOnly))
        return {};
    // Leaves comments (;), sections ([) and lines starting with = unmatched; e.g. "  A = some
    // text" gives A=A.
    static const QRegularExpression keyLine(QStringLiteral("^\\s*([^;\\[=][^=]*?)\\s*=.*$"));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(real.readAll()).split(QLatin1Char('\n'))) {
        const auto match = keyLine.match(line.trimmed());
        lines << (match.hasMatch() ? match.captured(1) + QLatin1Char('=') + match.captured(1)
                                   : line.trimmed());
    }
    QFile out(folder + QStringLiteral("/tips.dll"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return folder;
}

} // namespace Testing
