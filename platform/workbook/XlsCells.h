#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

// What freexl does not tell of a BIFF8 workbook (.xls): which cells of columns A and B hold a
// Boolean, and each number's format, read from the records of the file's Workbook stream.
class XlsCells {
public:
    // Nothing when the file is no BIFF8 workbook whose records can be walked.
    static std::optional<XlsCells> Read(const QString& path);

    QStringList SheetNames() const { return names_; }
    // The cell as the workbook shows it; nothing for a cell that is no number or Boolean.
    std::optional<QString> Shown(int sheet, quint32 row, quint16 column) const;

private:
    struct Cell {
        bool boolean = false;
        double value = 0;
        quint16 format = 0; // the format id of a number
    };
    static quint64 Key(quint32 row, quint16 column) { return quint64(row) << 16 | column; }
    bool ReadGlobals(const QByteArray& stream, QList<quint32>& sheetStarts);
    void ReadSheet(const QByteArray& stream, quint32 start);

    QStringList names_;
    QList<QHash<quint64, Cell>> sheets_;
    QList<quint16> xfFormats_;
    QHash<quint16, QString> formats_;
    bool date1904_ = false;
};

} // namespace Platform
