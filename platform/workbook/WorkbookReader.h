#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Platform {

// The texts of columns A and B of one worksheet row.
struct SheetRow {
    QString A;
    QString B;

    bool operator==(const SheetRow&) const = default;
};

// Caps that keep a hostile workbook from eating memory or time: it then counts as a workbook
// that cannot be opened.
struct WorkbookLimits {
    qint64 PartBytes = 256 * 1024 * 1024;   // one unpacked part of an .xlsx
    qint64 TextBytes = 4 * 1024 * 1024;     // text or one tag between two tags of a part
    int Rows = 1048576;                     // the most rows a worksheet can have
    qint64 MemoryBytes = 1536LL << 20;      // address space of the reader program
    int CpuSeconds = 60;                    // processor time of the reader program
    int WaitSeconds = 120;                  // how long its caller waits for it
    qint64 OutputBytes = 256 * 1024 * 1024; // the sheet names and rows it hands back
};

// Reads the worksheets of a workbook without a spreadsheet program: .xlsx (zip) and .xls
// (BIFF), told apart by the file's content, never by its name.
class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;

    // Parses the file in a reader program of its own, under the limits, so that a damaged
    // file can crash only that program. Nothing when the file is missing, neither kind, or
    // cannot be read, and when the reader crashed, hung or went past a limit.
    static std::unique_ptr<WorkbookReader> Open(const QString& path, WorkbookLimits limits = {});

    // Worksheet names in workbook order; chart sheets are left out.
    virtual QStringList SheetNames() const = 0;

    // Rows 1 to the worksheet's last used row, cell texts unchanged; nothing when the sheet
    // cannot be read.
    virtual std::optional<QList<SheetRow>> Rows(int sheet) const = 0;

    // The first sheet whose rows are sheet's: a .xls may point several sheet entries at one
    // worksheet, whose rows are then read and handed over once.
    virtual int FirstAlike(int sheet) const { return sheet; }
};

} // namespace Platform
