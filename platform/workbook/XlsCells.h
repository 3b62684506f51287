#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

// What freexl does not tell of a BIFF8 workbook (.xls): which cells of columns A and B hold a
// Boolean, and each number's format, read from the records of the file's Workbook stream.
// Sheets are known by where their records start, not by name: two sheets may share a name,
// and several sheet entries may point at one worksheet, whose records are then walked once.
class XlsCells {
public:
    // Nothing when the stream is no BIFF8 workbook whose records can be walked.
    static std::optional<XlsCells> Read(const QByteArray& stream);

    QStringList SheetNames() const { return names_; }
    // The first sheet entry that points at the same worksheet as sheet's.
    int FirstAlike(int sheet) const;
    // The cell as the workbook shows it; nothing for a cell that is no number or Boolean.
    std::optional<QString> Shown(int sheet, quint32 row, quint16 column) const;
    // stream without the sheet entries after the first on a worksheet, the others' starts
    // moved with the records: a reader that gives every entry a grid of its own (freexl) then
    // makes one per worksheet.
    QByteArray Unshared(const QByteArray& stream) const;
    // The number of sheet's first alike among the entries Unshared keeps.
    int Kept(int sheet) const;

private:
    struct Cell {
        bool boolean = false;
        double value = 0;
        quint16 format = 0; // the format id of a number
    };
    static quint64 Key(quint32 row, quint16 column) { return quint64(row) << 16 | column; }
    bool ReadGlobals(const QByteArray& stream);
    void ReadSheet(const QByteArray& stream, quint32 start, qsizetype end);

    QList<quint32> starts_;                      // per sheet entry
    QStringList names_;                          // per sheet entry
    QList<qsizetype> entryAt_;                   // where each entry's record stands in the stream
    QList<int> kept_;                            // per sheet entry, see Kept
    QHash<quint32, int> firstAt_;                // the first sheet entry at each start
    QHash<quint32, QHash<quint64, Cell>> cells_; // per start
    QList<quint16> xfFormats_;
    QHash<quint16, QString> formats_;
    bool date1904_ = false;
};

} // namespace Platform
