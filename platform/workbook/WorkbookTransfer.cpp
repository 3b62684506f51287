#include "platform/workbook/WorkbookTransfer.h"

#include <QDataStream>

namespace Platform {

namespace {

constexpr quint32 BeginMark = 0x43574231; // "CWB1"
constexpr quint32 EndMark = 0x454E4421;   // "END!"
constexpr auto StreamVersion = QDataStream::Qt_6_4;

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
    stream >> mark >> book.Names >> rows;
    if (mark != BeginMark || stream.status() != QDataStream::Ok)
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
        for (qint64 r = 0; r < count && stream.status() == QDataStream::Ok; ++r) {
            SheetRow row;
            stream >> row.A >> row.B;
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
