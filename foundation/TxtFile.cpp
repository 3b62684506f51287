#include "foundation/TxtFile.h"

#include "foundation/LineFile.h"

#include "platform/charset/Ansi.h"
#include "platform/charset/Charset.h"
#include "platform/files/AtomicFile.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <optional>

namespace Fundal {
namespace {

const QString CrLf = QStringLiteral("\r\n");

std::optional<QByteArray> ReadBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> ReadAnsi(const QString& fileName) {
    const auto bytes = ReadBytes(fileName);
    if (!bytes)
        return std::nullopt;
    return Platform::Ansi::Decode(*bytes);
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

// Length of a UTF-8 style step starting with lead, or 0 when lead starts none.
int StepLength(uchar lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead >= 0xFC && lead <= 0xFD)
        return 6;
    return 0;
}

// "UTF-8" when the bytes walk as UTF-8 steps and hold at least one that is not plain ASCII.
QString WalkEncoding(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    bool plainOnly = true;
    for (qsizetype i = 0; i < size;) {
        const int step = StepLength(data[i]);
        if (step == 0 || i + step > size)
            return QStringLiteral("ANSI");
        for (int k = 1; k < step; ++k) {
            if ((data[i + k] & 0xC0) != 0x80)
                return QStringLiteral("ANSI");
        }
        plainOnly = plainOnly && step == 1;
        i += step;
    }
    return plainOnly ? QStringLiteral("ANSI") : QStringLiteral("UTF-8");
}

} // namespace

bool TxtFile::AppendLine(const QString& FileName, const QString& Content) const {
    // A last line that another tool left without its end gets one first, so the new line
    // stays a line of its own.
    QByteArray bytes = Platform::Ansi::Encode(Content + CrLf);
    QFile file(FileName);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.seek(file.size() - 1)) {
        char last = 0;
        if (file.getChar(&last) && last != '\n' && last != '\r')
            bytes.prepend("\r\n");
    }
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
    const QString encoding = GetEncoding(FileName);
    if (encoding == u"UTF-8")
        return ReadByCharset(FileName, QStringLiteral("utf-8"));
    if (encoding.startsWith(u"Unicode"))
        return ReadByCharset(FileName, QStringLiteral("Auto"));
    return ReadAnsi(FileName).value_or(QString());
}

QString TxtFile::GetEncoding(const QString& FileName) const {
    const QByteArray bytes = ReadBytes(FileName).value_or(QByteArray());
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("Unicode");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UnicodeBigEndian");
    if (bytes.startsWith("\xEF\xBB"))
        return QStringLiteral("UTF-8");
    return WalkEncoding(bytes);
}

} // namespace Fundal
