#include "foundation/LineFile.h"

#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFile.h"

namespace Fundal {

namespace {

// Length of the line end at i, 0 when none starts there.
int LineEndAt(const QString& text, qsizetype i) {
    if (text.at(i) == u'\n')
        return 1;
    if (text.at(i) != u'\r')
        return 0;
    return i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
}

} // namespace

QStringList LineFile::Split(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const int end = LineEndAt(text, i);
        if (end == 0) {
            ++i;
            continue;
        }
        lines << text.mid(start, i - start);
        i += end;
        start = i;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

qint32 LineFile::PieceCount(const QString& text) {
    if (text.isEmpty())
        return 0;
    qint32 ends = 0;
    for (qsizetype i = 0; i < text.size();) {
        const int end = LineEndAt(text, i);
        ends += end > 0;
        i += end > 0 ? end : 1;
    }
    return ends + 1;
}

bool LineFile::Edit(const QString& fileName, const LinesEdit& edit, bool createMissing) {
    return Platform::AtomicFile::Update(
        fileName, [&](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
            if (!current && !createMissing)
                return std::nullopt;
            const QString text = current ? Platform::Ansi::Decode(*current) : QString();
            QStringList lines = Split(text);
            if (!edit(lines, PieceCount(text)))
                return std::nullopt;
            QString result;
            for (const QString& line : lines)
                result += line + QStringLiteral("\r\n");
            return Platform::Ansi::Encode(result);
        });
}

} // namespace Fundal
