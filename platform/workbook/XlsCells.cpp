#include "platform/workbook/XlsCells.h"

#include "platform/workbook/CellText.h"
#include "platform/workbook/CompoundFile.h"
#include "platform/workbook/NumberFormat.h"

#include <QtEndian>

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
    Records(const QByteArray& stream, qsizetype at) : stream_(stream), at_(at) {}

    bool Next(Item& item) {
        if (at_ < 0 || at_ + 4 > stream_.size())
            return false;
        const auto* head = reinterpret_cast<const uchar*>(stream_.constData() + at_);
        item.type = qFromLittleEndian<quint16>(head);
        item.size = qFromLittleEndian<quint16>(head + 2);
        if (at_ + 4 + item.size > stream_.size())
            return false;
        item.data = head + 4;
        at_ += 4 + item.size;
        return true;
    }

private:
    const QByteArray& stream_;
    qsizetype at_;
};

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

std::optional<XlsCells> XlsCells::Read(const QString& path) {
    auto stream = CompoundFile::Stream(path, u"Workbook");
    if (!stream)
        return std::nullopt;
    XlsCells cells;
    QList<quint32> starts;
    if (!cells.ReadGlobals(*stream, starts))
        return std::nullopt;
    for (const quint32 start : starts)
        cells.ReadSheet(*stream, start);
    return cells;
}

bool XlsCells::ReadGlobals(const QByteArray& stream, QList<quint32>& sheetStarts) {
    Records records(stream, 0);
    Item item;
    if (!records.Next(item) || item.type != Bof || item.size < 4 || item.U16(0) != Biff8)
        return false;
    while (records.Next(item) && item.type != Eof) {
        if (item.type == DateMode && item.size >= 2) {
            date1904_ = item.U16(0) == 1;
        } else if (item.type == Xf && item.size >= 4) {
            xfFormats_ << item.U16(2);
        } else if (item.type == Format && item.size >= 5) {
            if (const auto code = Text(item, 5, item.U16(2), item.data[4] & 1))
                formats_.insert(item.U16(0), *code);
        } else if (item.type == BoundSheet && item.size >= 8) {
            const auto name = Text(item, 8, item.data[6], item.data[7] & 1);
            names_ << name.value_or(QString());
            sheetStarts << item.U32(0);
        }
    }
    return item.type == Eof;
}

void XlsCells::ReadSheet(const QByteArray& stream, quint32 start) {
    QHash<quint64, Cell>& cells = sheets_.emplace_back();
    Records records(stream, qsizetype(start));
    Item item;
    if (!records.Next(item) || item.type != Bof)
        return;
    const auto number = [&](quint16 row, quint16 column, quint16 xf, double value) {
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
    if (sheet < 0 || sheet >= sheets_.size())
        return std::nullopt;
    const auto cell = sheets_.at(sheet).constFind(Key(row, column));
    if (cell == sheets_.at(sheet).cend())
        return std::nullopt;
    if (cell->boolean)
        return cell->value != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    const QString code = formats_.value(cell->format, NumberFormat::BuiltIn(cell->format));
    if (!code.isEmpty()) {
        if (const auto shown = NumberFormat::Show(cell->value, code, date1904_))
            return shown;
    }
    return CellText::Number(cell->value);
}

} // namespace Platform
