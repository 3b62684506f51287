#include "platform/workbook/WorkbookTransfer.h"

#include <QDataStream>

namespace Platform {

namespace {

constexpr quint32 BeginMark = 0x43574231; // "CWB1"
constexpr quint32 EndMark = 0x454E4421;   // "END!"
constexpr auto StreamVersion = QDataStream::Qt_6_4;

} // namespace

bool WorkbookTransfer::Write(QIODevice& out, const WorkbookReader& book) {
    QDataStream stream(&out);
    stream.setVersion(StreamVersion);
    const QStringList names = book.SheetNames();
    stream << BeginMark << names;
    for (int i = 0; i < names.size(); ++i) {
        const auto rows = book.Rows(i);
        stream << rows.has_value();
        if (!rows)
            continue;
        stream << static_cast<qint64>(rows->size());
        for (const SheetRow& row : *rows)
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
    Book book;
    stream >> mark >> book.Names;
    if (mark != BeginMark || stream.status() != QDataStream::Ok)
        return std::nullopt;
    for (int i = 0; i < book.Names.size(); ++i) {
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
        QList<SheetRow> rows;
        rows.reserve(count);
        for (qint64 r = 0; r < count && stream.status() == QDataStream::Ok; ++r) {
            SheetRow row;
            stream >> row.A >> row.B;
            rows.append(std::move(row));
        }
        book.Sheets.append(std::move(rows));
    }
    stream >> mark;
    if (mark != EndMark || stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return book;
}

} // namespace Platform
