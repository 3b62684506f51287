#pragma once

#include "platform/workbook/WorkbookReader.h"

namespace Platform {

// Writes rows into a new one-sheet .xlsx workbook with libxlsxwriter, whatever the path's
// extension: a ".xls" written here holds XLSX content. Every written cell and columns A and B
// use Courier New 9; the two columns are as wide as their longest text.
class WorkbookWriter {
public:
    static constexpr auto FontName = "Courier New";
    static constexpr double FontSize = 9;

    // The workbook goes to a new file beside path that replaces it only once it is complete;
    // false, with path untouched, when it could not be written.
    static bool Write(const QString& path, const QList<SheetRow>& rows);

    // The width given to a column whose longest text has length characters.
    static double ColumnWidth(qsizetype length);
};

} // namespace Platform
