/*
 * Reads and rewrites ANSI line files. Reading goes through StoredFile, the line-length check and
 * the ANSI decoder. Editing runs the same decoding inside AtomicFile::Update's step, hands the
 * lines to the caller's edit and re-encodes them with CR LF after each line. Both directions
 * refuse text whose lines exceed TextLimit and report the file name.
 */
#include "foundation/LineFile.h"

#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/StoredFile.h"
#include "platform/text/LineReader.h"
#include "platform/text/TextLimit.h"

#include <QFile>

namespace Fundal {

QStringList LineFile::Split(const QString& text) {
    QStringList lines;
    Platform::LineReader<QStringView> reader(text);
    for (QStringView line; reader.Next(line);)
        lines << line.toString();
    return lines;
}

qint32 LineFile::PieceCount(const QString& text) {
    if (text.isEmpty())
        return 0;
    qint32 lines = 0;
    Platform::LineReader<QStringView> reader(text);
    for (QStringView line; reader.Next(line);)
        ++lines;
    // The reader yields no piece after a final line end, so one is added: "a\r\n" gives one line
    // and a count of 2, while "a" gives 1.
    const bool endedLast = text.back() == u'\r' || text.back() == u'\n';
    return endedLast ? lines + 1 : lines;
}

std::optional<QString> LineFile::Read(const QString& fileName) {
    const auto read = Platform::StoredFile::Read(fileName, Platform::StoredFile::Kind::Record);
    if (!read.Ok())
        return std::nullopt;
    return Decode(fileName, read.bytes);
}

std::optional<QString> LineFile::Decode(const QString& fileName, const QByteArray& bytes) {
    if (!Platform::TextLimit::LinesFit(bytes)) {
        Platform::TextLimit::Report(fileName);
        return std::nullopt;
    }
    return Platform::Ansi::Decode(bytes);
}

bool LineFile::Edit(const QString& fileName, const LinesEdit& edit, bool createMissing) {
    return Platform::AtomicFile::Update(fileName, Editing(fileName, edit, createMissing));
}

std::function<std::optional<QByteArray>(const std::optional<QByteArray>&)>
LineFile::Editing(const QString& fileName, const LinesEdit& edit, bool createMissing) {
    return [fileName, edit,
            createMissing](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
        // Returning nothing from the step leaves the file as it was; a missing file reads as the
        // empty text only when createMissing is set.
        if (!current && !createMissing)
            return std::nullopt;
        const std::optional<QString> read =
            current ? Decode(fileName, *current) : std::optional<QString>(QString());
        if (!read)
            return std::nullopt;
        const QString& text = *read;
        QStringList lines = Split(text);
        // The piece count comes from the text as read, before the edit changes the lines.
        if (!edit(lines, PieceCount(text)))
            return std::nullopt;
        qsizetype size = 0;
        // Room is reserved for every line plus its two-character CR LF before the lines are
        // joined.
        for (const QString& line : lines)
            size += line.size() + 2;
        QString result;
        result.reserve(size);
        for (const QString& line : lines)
            result.append(line).append(u"\r\n");
        QByteArray bytes = Platform::Ansi::Encode(result);
        // The check runs again after editing, because an edit can lengthen lines past the limit.
        if (!Platform::TextLimit::LinesFit(bytes)) {
            Platform::TextLimit::Report(fileName);
            return std::nullopt;
        }
        return bytes;
    };
}

} // namespace Fundal
