#include "foundation/TxtFile.h"

#include "foundation/LineFile.h"

#include "platform/charset/Ansi.h"
#include "platform/charset/Charset.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/StoredFile.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextLimit.h"

#include <QStringList>

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Fundal {
namespace {

const QString CrLf = QStringLiteral("\r\n");

// Whole texts in a character set are contents: template bodies, signatures.
std::optional<QByteArray> ReadBytes(const QString& fileName) {
    auto read = Platform::StoredFile::Read(fileName, Platform::StoredFile::Kind::Content);
    if (!read.Ok())
        return std::nullopt;
    return std::move(read.bytes);
}

// The first bytes and the last byte of a file appended to.
struct FileEnds {
    QByteArray start;
    std::optional<char> last;
};

// False for a file that may not be appended to (no regular file).
bool ReadEnds(const QString& fileName, FileEnds& ends) {
    struct stat status {};
    const int fd = Platform::StoredFile::Open(fileName, Platform::StoredFile::Kind::Log, status);
    if (fd < 0)
        return errno == ENOENT || (errno != EINVAL && errno != EFBIG);
    char start[2] = {};
    if (const ssize_t got = ::pread(fd, start, sizeof start, 0); got > 0)
        ends.start = QByteArray(start, got);
    char byte = 0;
    if (status.st_size > 0 && ::pread(fd, &byte, 1, status.st_size - 1) == 1)
        ends.last = byte;
    ::close(fd);
    return true;
}

std::optional<QString> ReadAnsi(const QString& fileName) {
    return LineFile::Read(fileName);
}

QStringList Lines(const QString& text) {
    return LineFile::Split(text);
}

// Field fieldNo of a line split at separator; none for an empty line or too few fields.
std::optional<QStringList> Fields(const QString& line, const QString& separator, qint16 fieldNo) {
    if (line.isEmpty() || fieldNo < 0)
        return std::nullopt;
    QStringList fields = line.split(separator);
    if (fieldNo >= fields.size())
        return std::nullopt;
    return fields;
}

bool Matches(const QString& line, const QString& text, const QString& separator, qint16 fieldNo) {
    if (separator.isEmpty())
        return line == text;
    const auto fields = Fields(line, separator, fieldNo);
    return fields && fields->at(fieldNo) == text;
}

// Rewrites every line through edit, which gives the new line or nothing to drop it.
bool Rewrite(const QString& fileName,
             const std::function<std::optional<QString>(const QString&)>& edit) {
    return LineFile::Edit(fileName, [&](QStringList& lines, qint32) {
        QStringList kept;
        for (const QString& line : lines) {
            if (const auto result = edit(line))
                kept << *result;
        }
        lines = kept;
        return true;
    });
}

// Index of the first line that contains findString; an empty text is found in any line that
// is not empty.
qsizetype FindIndex(const QStringList& lines, const QString& findString, bool matchCase) {
    const QString needle = matchCase ? findString : findString.toLower();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = matchCase ? lines.at(i) : lines.at(i).toLower();
        if (!line.isEmpty() && line.contains(needle))
            return i;
    }
    return -1;
}

bool IsUtf16(QByteArrayView start) {
    using Kind = Platform::TextEncoding::Kind;
    const Kind kind = Platform::TextEncoding::Detect(start);
    return kind == Kind::Utf16LE || kind == Kind::Utf16BE;
}

QString EncodingName(Platform::TextEncoding::Kind kind) {
    using Kind = Platform::TextEncoding::Kind;
    switch (kind) {
    case Kind::Utf16LE:
        return QStringLiteral("Unicode");
    case Kind::Utf16BE:
        return QStringLiteral("UnicodeBigEndian");
    case Kind::Utf8:
        return QStringLiteral("UTF-8");
    case Kind::Ascii:
    case Kind::Ansi:
        break;
    }
    return QStringLiteral("ANSI");
}

} // namespace

bool TxtFile::AppendLine(const QString& FileName, const QString& Content) const {
    return AppendLine(FileName, {}, Content);
}

bool TxtFile::AppendLine(const QString& FileName, QStringView Head, QStringView Content) const {
    // A last line that another tool left without its end gets one first, so the new line
    // stays a line of its own.
    QByteArray bytes = Platform::Ansi::Encode({Head, Content, CrLf});
    if (!Platform::TextLimit::LinesFit(bytes)) {
        Platform::TextLimit::Report(FileName);
        return false;
    }
    FileEnds ends;
    if (!ReadEnds(FileName, ends))
        return false;
    if (IsUtf16(ends.start)) {
        // Bytes of this system's form appended to a file saved as UTF-16 would read as
        // garbage: the file is rewritten whole in this system's form instead.
        return LineFile::Edit(FileName, [&](QStringList& lines, qint32) {
            lines << Head.toString() + Content.toString();
            return true;
        });
    }
    if (ends.last && *ends.last != '\n' && *ends.last != '\r')
        bytes.prepend("\r\n");
    return Platform::AtomicFile::Append(FileName, bytes);
}

QString TxtFile::ReadLastLine(const QString& FileName) const {
    const QString text = ReadAnsi(FileName).value_or(QString());
    const QStringList lines = Lines(text);
    return lines.isEmpty() ? QString() : lines.last();
}

qint32 TxtFile::GetLineQty(const QString& FileName) const {
    return LineFile::PieceCount(ReadAnsi(FileName).value_or(QString()));
}

bool TxtFile::DeleteLine(const QString& FileName, const QString& Content, const QString& Separator,
                         qint16 FieldNo) const {
    return Rewrite(FileName, [&](const QString& line) -> std::optional<QString> {
        if (Matches(line, Content, Separator, FieldNo))
            return std::nullopt;
        return line;
    });
}

bool TxtFile::ModifyLine(const QString& FileName, const QString& OldString,
                         const QString& NewString, const QString& Separator, qint16 FieldNo) const {
    return Rewrite(FileName, [&](const QString& line) -> std::optional<QString> {
        if (!Matches(line, OldString, Separator, FieldNo))
            return line;
        if (Separator.isEmpty())
            return NewString;
        QStringList fields = *Fields(line, Separator, FieldNo);
        fields[FieldNo] = NewString;
        return fields.join(Separator);
    });
}

bool TxtFile::FindLine(const QString& FileName, const QString& Line) const {
    return Lines(ReadAnsi(FileName).value_or(QString())).contains(Line);
}

qint32 TxtFile::GetLineNoByFind(const QString& FileName, const QString& FindString,
                                bool MatchCase) const {
    const QStringList lines = Lines(ReadAnsi(FileName).value_or(QString()));
    return static_cast<qint32>(FindIndex(lines, FindString, MatchCase) + 1);
}

QString TxtFile::GetLineStrByFind(const QString& FileName, const QString& FindString,
                                  bool MatchCase) const {
    const QStringList lines = Lines(ReadAnsi(FileName).value_or(QString()));
    const qsizetype index = FindIndex(lines, FindString, MatchCase);
    return index < 0 ? QString() : lines.at(index);
}

bool TxtFile::WriteByCharset(const QString& FileName, const QString& Content,
                             const QString& CharSet) const {
    const auto bytes = Platform::Charset::ToBytes(Content, CharSet, true);
    return bytes && Platform::AtomicFile::Replace(FileName, *bytes);
}

QString TxtFile::ReadByCharset(const QString& FileName, const QString& CharSet) const {
    const auto bytes = ReadBytes(FileName);
    if (!bytes || bytes->isEmpty())
        return {};
    QString charSet = CharSet;
    if (CharSet.compare(u"Auto", Qt::CaseInsensitive) == 0)
        charSet =
            bytes->startsWith("\xFE\xFF") ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE");
    return Platform::Charset::ToText(*bytes, charSet).value_or(QString());
}

QString TxtFile::AutoRead(const QString& FileName) const {
    // One read of the file and one pass over its bytes to find the encoding.
    const QByteArray bytes = ReadBytes(FileName).value_or(QByteArray());
    return Platform::TextEncoding::Decode(bytes, Platform::TextEncoding::Detect(bytes));
}

QString TxtFile::GetEncoding(const QString& FileName) const {
    const QByteArray bytes = ReadBytes(FileName).value_or(QByteArray());
    return EncodingName(Platform::TextEncoding::Detect(bytes));
}

} // namespace Fundal
