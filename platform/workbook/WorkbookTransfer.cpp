#include "platform/workbook/WorkbookTransfer.h"

#include <QDataStream>
#include <QtEndian>

namespace Platform {

namespace {

constexpr quint32 BeginMark = 0x43574231; // "CWB1"
constexpr quint32 EndMark = 0x454E4421;   // "END!"
constexpr auto StreamVersion = QDataStream::Qt_6_4;
constexpr quint32 NullText = 0xFFFFFFFF;

// A damaged answer's counts and lengths are checked against the bytes left before anything is
// reserved for them.
qint64 Left(const QDataStream& stream, const QByteArray& bytes) {
    return bytes.size() - stream.device()->pos();
}

bool ReadText(QDataStream& stream, const QByteArray& bytes, QString& text) {
    const QByteArray head = stream.device()->peek(sizeof(quint32));
    if (head.size() < qsizetype(sizeof(quint32)))
        return false;
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    if (length != NullText && length > Left(stream, bytes) - qint64(sizeof(quint32)))
        return false;
    stream >> text;
    return stream.status() == QDataStream::Ok;
}

// Each name takes at least its four-byte length.
bool ReadNames(QDataStream& stream, const QByteArray& bytes, QStringList& names) {
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count > Left(stream, bytes) / 4)
        return false;
    names.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        if (!ReadText(stream, bytes, name))
            return false;
        names.append(name);
    }
    return true;
}

} // namespace

bool WorkbookTransfer::Write(QIODevice& out, const WorkbookReader& book, bool rows) {
    QDataStream stream(&out);
    stream.setVersion(StreamVersion);
    const QStringList names = book.SheetNames();
    stream << BeginMark << names << rows;
    for (int i = 0; rows && i < names.size(); ++i) {
        const auto sheet = book.Rows(i);
        stream << sheet.has_value();
        if (!sheet)
            continue;
        stream << static_cast<qint64>(sheet->size());
        for (const SheetRow& row : *sheet)
            stream << row.A << row.B;
        if (stream.status() != QDataStream::Ok)
            return false;
    }
    stream << EndMark;
    return stream.status() == QDataStream::Ok;
}

std::optional<WorkbookTransfer::Book> WorkbookTransfer::Read(const QByteArray& bytes) {
    QDataStream stream(bytes);
    stream.setVersion(StreamVersion);
    quint32 mark = 0;
    bool rows = false;
    Book book;
    stream >> mark;
    if (mark != BeginMark || !ReadNames(stream, bytes, book.Names))
        return std::nullopt;
    stream >> rows;
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    for (int i = 0; rows && i < book.Names.size(); ++i) {
        bool readable = false;
        stream >> readable;
        if (!readable) {
            book.Sheets.append(std::nullopt);
            continue;
        }
        qint64 count = 0;
        stream >> count;
        // Each row takes at least two empty strings of four bytes: a count beyond what is
        // left is a damaged answer, not a reason to reserve memory.
        if (count < 0 || count > (bytes.size() - stream.device()->pos()) / 8)
            return std::nullopt;
        QList<SheetRow> sheet;
        sheet.reserve(count);
        for (qint64 r = 0; r < count; ++r) {
            SheetRow row;
            if (!ReadText(stream, bytes, row.A) || !ReadText(stream, bytes, row.B))
                return std::nullopt;
            sheet.append(std::move(row));
        }
        book.Sheets.append(std::move(sheet));
    }
    stream >> mark;
    if (mark != EndMark || stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return book;
}

} // namespace Platform
