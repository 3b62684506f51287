/*
 * Walks a BIFF8 workbook stream for the date mode, the number formats, the sheet entries, and the
 * number and Boolean cells of columns A and B of each worksheet. Shown then gives a cell's text as
 * it is formatted. ReadGlobals must run first: it fills the format tables and the sheet start
 * offsets, which Read then sorts to bound each ReadSheet. Sheet entries that share one start
 * offset share one set of cells. FirstAlike maps an entry to the first entry with its offset, and
 * Kept to its index among distinct worksheets. Unshared rebuilds the stream without the repeated
 * entries.
 */
#include "platform/workbook/XlsCells.h"

#include "platform/workbook/CellText.h"
#include "platform/workbook/NumberFormat.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

enum Record : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    DateMode = 0x0022,
    Format = 0x041E,
    Xf = 0x00E0,
    BoundSheet = 0x0085,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    BoolErr = 0x0205,
    Formula = 0x0006,
};

constexpr quint16 Biff8 = 0x0600;

// One record of a BIFF stream: its type and its data.
struct Item {
    quint16 type = 0;
    const uchar* data = nullptr;
    quint16 size = 0;

    // Each reader works at a byte offset into the data; callers check item.size before they call
    // it.
    quint16 U16(int at) const { return qFromLittleEndian<quint16>(data + at); }
    quint32 U32(int at) const { return qFromLittleEndian<quint32>(data + at); }
    double F64(int at) const {
        double value = 0;
        std::memcpy(&value, data + at, sizeof value);
        return qFromLittleEndian(value);
    }
};

class Records {
public:
    // The records from at up to end.
    Records(const QByteArray& stream, qsizetype at, qsizetype end)
        : stream_(stream), at_(at), end_(qMin(end, stream.size())) {}

    // Where item's data starts in the stream.
    qsizetype ItemAt(const Item& item) const {
        return reinterpret_cast<const char*>(item.data) - stream_.constData();
    }

    // A record is a 2-byte type and a 2-byte size, followed by size bytes; a header or data that
    // would cross end stops the walk.
    bool Next(Item& item) {
        if (at_ < 0 || at_ + 4 > end_)
            return false;
        const auto* head = reinterpret_cast<const uchar*>(stream_.constData() + at_);
        item.type = qFromLittleEndian<quint16>(head);
        item.size = qFromLittleEndian<quint16>(head + 2);
        if (at_ + 4 + item.size > end_)
            return false;
        item.data = head + 4;
        at_ += 4 + item.size;
        return true;
    }

private:
    const QByteArray& stream_;
    qsizetype at_;
    qsizetype end_;
};

// When bit 1 is set, the upper 30 bits are a signed integer; when it is clear, they are the high
// bits of a double whose low bits are zero. Bit 0 set divides the value by 100. For example, 403
// has both bits set, 403 >> 2 is 100, and the result is 1.
double RkValue(quint32 rk) {
    double value = 0;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

// A BIFF8 string of a 16-bit count at data + at, Latin-1 or UTF-16.
std::optional<QString> Text(const Item& item, int at, int count, bool wide) {
    // count is in characters, so a UTF-16 string needs twice as many bytes; a string running past
    // its record gives nothing.
    const int bytes = count * (wide ? 2 : 1);
    if (at + bytes > item.size)
        return std::nullopt;
    if (!wide)
        return QString::fromLatin1(reinterpret_cast<const char*>(item.data + at), count);
    QString text(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(item.data + at + 2 * i));
    return text;
}

} // namespace

std::optional<XlsCells> XlsCells::Read(const QByteArray& stream) {
    XlsCells cells;
    if (!cells.ReadGlobals(stream))
        return std::nullopt;
    // A worksheet's records end at its EOF, and at the latest where the next one's begin, so
    // no record is walked twice however the sheet entries point into the stream.
    QList<quint32> starts = cells.firstAt_.keys();
    std::sort(starts.begin(), starts.end());
    // The last distinct worksheet runs to the end of the stream.
    for (qsizetype i = 0; i < starts.size(); ++i)
        cells.ReadSheet(stream, starts.at(i),
                        i + 1 < starts.size() ? starts.at(i + 1) : stream.size());
    return cells;
}

QByteArray XlsCells::Unshared(const QByteArray& stream) const {
    // The dropped records' places in stream order, and the bytes dropped up to each one's end.
    QList<qsizetype> places;
    QList<qsizetype> droppedUpTo;
    for (qsizetype i = 0; i < starts_.size(); ++i) {
        if (FirstAlike(int(i)) == i)
            continue;
        places << entryAt_.at(i);
        // Each dropped record counts its 4-byte header plus the size read from that header; the
        // totals add up as the entries go.
        droppedUpTo << (droppedUpTo.isEmpty() ? 0 : droppedUpTo.back()) + 4 +
                           qFromLittleEndian<quint16>(stream.constData() + entryAt_.at(i) + 2);
    }
    // Moves a start offset back by the bytes dropped before it. The places ascend because the
    // entries are in stream order. lower_bound finds the first dropped record at or after start,
    // and the total up to the record before it applies. For example, two dropped records of 24
    // bytes each, both before start, move it back by 48.
    const auto moved = [&](quint32 start) {
        const auto after = std::lower_bound(places.cbegin(), places.cend(), qsizetype(start));
        return after == places.cbegin()
                   ? start
                   : quint32(start - droppedUpTo.at(after - places.cbegin() - 1));
    };
    QByteArray kept;
    kept.reserve(stream.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < starts_.size(); ++i) {
        const qsizetype at = entryAt_.at(i);
        const qsizetype size = 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
        kept.append(stream.constData() + from, at - from);
        // A kept entry is copied and its 4-byte start offset, just after the record header, is
        // rewritten to where its worksheet now lies.
        if (FirstAlike(int(i)) == i) {
            kept.append(stream.constData() + at, size);
            qToLittleEndian<quint32>(moved(starts_.at(i)), kept.data() + kept.size() - size + 4);
        }
        from = at + size;
    }
    // Everything after the last entry, the worksheets included, is copied unchanged.
    kept.append(stream.constData() + from, stream.size() - from);
    return kept;
}

int XlsCells::Kept(int sheet) const {
    // An index out of range is returned as it is.
    return sheet >= 0 && sheet < kept_.size() ? kept_.at(sheet) : sheet;
}

int XlsCells::FirstAlike(int sheet) const {
    return sheet >= 0 && sheet < starts_.size() ? firstAt_.value(starts_.at(sheet), sheet) : sheet;
}

bool XlsCells::ReadGlobals(const QByteArray& stream) {
    Records records(stream, 0, stream.size());
    int keptCount = 0;
    Item item;
    // The stream must open with a BOF record of the BIFF8 version, or nothing is read.
    if (!records.Next(item) || item.type != Bof || item.size < 4 || item.U16(0) != Biff8)
        return false;
    while (records.Next(item) && item.type != Eof) {
        if (item.type == DateMode && item.size >= 2) {
            date1904_ = item.U16(0) == 1;
        } else if (item.type == Xf && item.size >= 4) {
            // XF records are kept in stream order, so an XF index selects its format id.
            xfFormats_ << item.U16(2);
        } else if (item.type == Format && item.size >= 5) {
            // The format id is at offset 0, the character count at 2 and the wide flag in bit 0 of
            // byte 4; a code that does not fit the record is skipped.
            if (const auto code = Text(item, 5, item.U16(2), item.data[4] & 1))
                formats_.insert(item.U16(0), *code);
        } else if (item.type == BoundSheet && item.size >= 8) {
            // The first entry with a start offset becomes the one that later entries with the same
            // offset point to.
            if (!firstAt_.contains(item.U32(0)))
                firstAt_.insert(item.U32(0), int(starts_.size()));
            const int first = firstAt_.value(item.U32(0));
            // A new offset takes the next distinct index and a repeated one takes its first
            // entry's index; for example, starts X, Y, X give 0, 1, 0.
            kept_ << (first == starts_.size() ? keptCount++ : kept_.at(first));
            starts_ << item.U32(0);
            // The record header sits 4 bytes before its data.
            entryAt_ << records.ItemAt(item) - 4;
            // A name that does not fit the record stays empty, which keeps the names aligned with
            // the starts.
            names_ << Text(item, 8, item.data[6], item.data[7] & 1).value_or(QString());
        }
    }
    // Only a globals part that reaches its EOF counts; a stream cut short before it fails.
    return item.type == Eof;
}

void XlsCells::ReadSheet(const QByteArray& stream, quint32 start, qsizetype end) {
    // The entry is created even when no BOF follows, which leaves an empty set of cells.
    QHash<quint64, Cell>& cells = cells_[start];
    Records records(stream, qsizetype(start), end);
    Item item;
    if (!records.Next(item) || item.type != Bof)
        return;
    const auto number = [&](quint16 row, quint16 column, quint16 xf, double value) {
        // Only columns A and B are kept; an XF index past the list gives format 0.
        if (column < 2)
            cells.insert(Key(row, column), {false, value, xfFormats_.value(xf)});
    };
    while (records.Next(item) && item.type != Eof) {
        if (item.type == Bof) { // an embedded chart's records end at its own end
            while (records.Next(item) && item.type != Eof) {
            }
        } else if (item.type == Number && item.size >= 14) {
            number(item.U16(0), item.U16(2), item.U16(4), item.F64(6));
        } else if (item.type == Rk && item.size >= 10) {
            number(item.U16(0), item.U16(2), item.U16(4), RkValue(item.U32(6)));
        } else if (item.type == MulRk && item.size >= 6) {
            const quint16 first = item.U16(2);
            // The last two bytes hold the last column, so the 6-byte entries run up to size - 2;
            // for example, size 18 holds entries at 4 and 10, two columns.
            for (int at = 4, column = first; at + 6 <= item.size - 2; at += 6, ++column)
                number(item.U16(0), quint16(column), item.U16(at), RkValue(item.U32(at + 2)));
        } else if (item.type == BoolErr && item.size >= 8 && item.data[7] == 0 && item.U16(2) < 2) {
            cells.insert(Key(item.U16(0), item.U16(2)), {true, double(item.data[6] != 0), 0});
        } else if (item.type == Formula && item.size >= 14) {
            // A result of 0xFFFF in its last two bytes is no number: 1 in its first a Boolean.
            if (item.U16(12) != 0xFFFF)
                number(item.U16(0), item.U16(2), item.U16(4), item.F64(6));
            else if (item.data[6] == 1 && item.U16(2) < 2)
                cells.insert(Key(item.U16(0), item.U16(2)), {true, double(item.data[8] != 0), 0});
        }
    }
}

std::optional<QString> XlsCells::Shown(int sheet, quint32 row, quint16 column) const {
    if (sheet < 0 || sheet >= starts_.size())
        return std::nullopt;
    const auto sheetCells = cells_.constFind(starts_.at(sheet));
    if (sheetCells == cells_.cend())
        return std::nullopt;
    const auto cell = sheetCells->constFind(Key(row, column));
    if (cell == sheetCells->cend())
        return std::nullopt;
    // A Boolean ignores its format.
    if (cell->boolean)
        return cell->value != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // A workbook's own format code comes before the built-in one with the same id.
    const QString code = formats_.value(cell->format, NumberFormat::BuiltIn(cell->format));
    if (!code.isEmpty()) {
        if (const auto shown = NumberFormat::Show(cell->value, code, date1904_))
            return shown;
    }
    // With no format code, or one that NumberFormat cannot render, the plain number text is used.
    return CellText::Number(cell->value);
}

} // namespace Platform
