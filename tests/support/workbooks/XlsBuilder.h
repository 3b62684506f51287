#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <utility>

namespace Testing {

// A BIFF8 workbook (.xls) made record by record in a compound file of 512-byte sectors, for
// files no spreadsheet program writes: sheet entries that share a worksheet or a name, tables
// that loop. Each row is a number in column A under the format "0.00" and a text cell in B.
class XlsBuilder {
public:
    struct Row {
        double a = 0;
        QString b;
    };
    struct Worksheet {
        QList<Row> rows;
        int nestedBofs = 0; // empty BOF records before the rows, as embedded charts begin
    };
    // A sheet entry: its name and the worksheet it points at, or so many bytes into it.
    struct Entry {
        QString name;
        int worksheet = 0;
        quint32 skip = 0;
    };
    static constexpr quint32 BofBytes = 20;
    // Where the parts of a built container lie, for damaging it.
    struct Container {
        QByteArray bytes;
        quint32 fatSectors = 0;      // sectors 0 to fatSectors - 1
        quint32 directorySector = 0; // the sector after them
        quint32 streamSector = 0;    // the Workbook stream's first, then one after another
        quint32 streamSectors = 0;
    };

    static constexpr quint32 EndOfChain = 0xFFFFFFFE;
    static constexpr quint32 Free = 0xFFFFFFFF;
    static constexpr int DirectoryEntry = 128;

    static void PutU32(QByteArray& bytes, qsizetype at, quint32 value) {
        const quint32 little = qToLittleEndian(value);
        std::memcpy(bytes.data() + at, &little, sizeof little);
    }
    static qsizetype SectorAt(quint32 sector) { return (qsizetype(sector) + 1) * 512; }

    // The Workbook stream: globals (sheet entries and formats), then each worksheet once,
    // wherever its entries point.
    static QByteArray Stream(const QList<Worksheet>& sheets, const QList<Entry>& entries) {
        QByteArray head = Bof(0x0005) + Record(0x0042, U16(1200));
        for (int i = 0; i < 16; ++i) // style formats, then the cells' own: 0.00
            head += Record(0x00E0, U16(0) + U16(0) + U16(0xFFF5) + QByteArray(14, '\0'));
        head += Record(0x00E0, U16(0) + U16(2) + U16(0x0001) + QByteArray(14, '\0'));
        const QByteArray end = Record(0x000A, {});
        qsizetype globals = head.size() + end.size();
        for (const Entry& entry : entries)
            globals += 4 + 8 + entry.name.toLatin1().size();
        QList<QByteArray> bodies;
        QList<quint32> starts;
        quint32 at = quint32(globals);
        for (const Worksheet& sheet : sheets) {
            QByteArray body = Bof(0x0010);
            for (int i = 0; i < sheet.nestedBofs; ++i)
                body += Bof(0x0010);
            body +=
                Record(0x0200, U32(0) + U32(quint32(sheet.rows.size())) + U16(0) + U16(2) + U16(0));
            for (quint16 r = 0; r < sheet.rows.size(); ++r) {
                double value = qToLittleEndian(sheet.rows.at(r).a);
                body += Record(0x0203, U16(r) + U16(0) + U16(16) +
                                           QByteArray(reinterpret_cast<const char*>(&value), 8));
                body += Record(0x0204, U16(r) + U16(1) + U16(15) + Short(sheet.rows.at(r).b, 2));
            }
            for (int i = 0; i <= sheet.nestedBofs; ++i)
                body += end;
            starts << at;
            at += quint32(body.size());
            bodies << body;
        }
        QByteArray stream = head;
        for (const Entry& entry : entries)
            stream += Record(0x0085, U32(starts.at(entry.worksheet) + entry.skip) +
                                         QByteArray(2, '\0') + Short(entry.name, 1));
        stream += end;
        for (const QByteArray& body : bodies)
            stream += body;
        return stream;
    }

    // A compound file that holds stream as its Workbook, in sectors after the allocation table
    // and the directory.
    static Container Wrap(QByteArray stream) {
        stream.resize(qMax<qsizetype>(4096, (stream.size() + 511) / 512 * 512), '\0');
        Container c;
        c.streamSectors = quint32(stream.size() / 512);
        c.fatSectors = 1;
        while (c.fatSectors * 128 < c.fatSectors + 1 + c.streamSectors)
            ++c.fatSectors;
        c.directorySector = c.fatSectors;
        c.streamSector = c.fatSectors + 1;
        QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0') +
                            U16(0x3E) + U16(3) + U16(0xFFFE) + U16(9) + U16(6) +
                            QByteArray(6, '\0') + U32(0) + U32(c.fatSectors) +
                            U32(c.directorySector) + U32(0) + U32(4096) + U32(EndOfChain) + U32(0) +
                            U32(EndOfChain) + U32(0);
        for (quint32 i = 0; i < 109; ++i)
            header += U32(i < c.fatSectors ? i : Free);
        QByteArray fat;
        for (quint32 i = 0; i < c.fatSectors * 128; ++i) {
            quint32 next = Free;
            if (i < c.fatSectors)
                next = 0xFFFFFFFD;
            else if (i == c.directorySector || i == c.streamSector + c.streamSectors - 1)
                next = EndOfChain;
            else if (i > c.directorySector && i < c.streamSector + c.streamSectors)
                next = i + 1;
            fat += U32(next);
        }
        QByteArray directory =
            Entry16(u"Root Entry", 5, 1, EndOfChain, 0) +
            Entry16(u"Workbook", 2, Free, c.streamSector, quint32(stream.size()));
        directory.resize(512, '\0');
        c.bytes = header + fat + directory + stream;
        return c;
    }

private:
    static QByteArray U16(quint16 value) {
        const quint16 little = qToLittleEndian(value);
        return QByteArray(reinterpret_cast<const char*>(&little), 2);
    }
    static QByteArray U32(quint32 value) {
        const quint32 little = qToLittleEndian(value);
        return QByteArray(reinterpret_cast<const char*>(&little), 4);
    }
    static QByteArray Record(quint16 type, const QByteArray& data) {
        return U16(type) + U16(quint16(data.size())) + data;
    }
    static QByteArray Bof(quint16 kind) {
        return Record(0x0809, U16(0x0600) + U16(kind) + QByteArray(12, '\0'));
    }
    // A Latin-1 text behind a count of countBytes bytes and a flags byte.
    static QByteArray Short(const QString& text, int countBytes) {
        const QByteArray latin1 = text.toLatin1();
        const QByteArray count =
            countBytes == 1 ? QByteArray(1, char(latin1.size())) : U16(quint16(latin1.size()));
        return count + QByteArray(1, '\0') + latin1;
    }
    static QByteArray Entry16(QStringView name, char kind, quint32 child, quint32 start,
                              quint32 length) {
        QByteArray raw(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        raw += QByteArray(2, '\0');
        const quint16 used = quint16(raw.size());
        raw.resize(64, '\0');
        return raw + U16(used) + QByteArray(1, kind) + QByteArray(1, '\1') + U32(Free) + U32(Free) +
               U32(child) + QByteArray(36, '\0') + U32(start) + U32(length) + U32(0);
    }
};

} // namespace Testing
