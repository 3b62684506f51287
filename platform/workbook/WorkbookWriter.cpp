/*
 * Writes rows as one worksheet through libxlsxwriter into a new hidden file in the target's
 * folder, then renames it over the target. NameBeside reserves the name, and Fill writes the cells
 * and the column widths. Write then closes the workbook and does the rename. A failing step
 * removes the new file and leaves the target as it was.
 */
#include "platform/workbook/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

namespace Platform {

namespace {

// A unique name beside path for the new workbook; empty when the folder cannot be written.
QString NameBeside(const QString& path) {
    QTemporaryFile file(
        QFileInfo(path).absoluteDir().filePath(QStringLiteral(".recipients-XXXXXX")));
    // The file must outlive this function because libxlsxwriter later writes to the reserved name;
    // only the open handle is closed when the object goes.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

bool Fill(lxw_workbook* workbook, const QList<SheetRow>& rows) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* format = workbook_add_format(workbook);
    if (!sheet || !format)
        return false;
    format_set_font_name(format, WorkbookWriter::FontName);
    format_set_font_size(format, WorkbookWriter::FontSize);
    qsizetype longestA = 0;
    qsizetype longestB = 0;
    lxw_row_t row = 0;
    for (const SheetRow& cells : rows) {
        // Each text goes as UTF-8 with the shared format; any error from the library stops the
        // whole write.
        if (worksheet_write_string(sheet, row, 0, cells.A.toUtf8().constData(), format) !=
                LXW_NO_ERROR ||
            worksheet_write_string(sheet, row, 1, cells.B.toUtf8().constData(), format) !=
                LXW_NO_ERROR)
            return false;
        // The lengths count the QString's UTF-16 code units.
        longestA = std::max(longestA, cells.A.size());
        longestB = std::max(longestB, cells.B.size());
        ++row;
    }
    // Columns A and B each get the width for their longest text, together with the font format.
    return worksheet_set_column(sheet, 0, 0, WorkbookWriter::ColumnWidth(longestA), format) ==
               LXW_NO_ERROR &&
           worksheet_set_column(sheet, 1, 1, WorkbookWriter::ColumnWidth(longestB), format) ==
               LXW_NO_ERROR;
}

} // namespace

double WorkbookWriter::ColumnWidth(qsizetype length) {
    // Widths count characters of the default font; Courier New 9 is a little narrower, and
    // the padding keeps the longest text clear of the next column.
    return static_cast<double>(length) * 0.9 + 2;
}

bool WorkbookWriter::Write(const QString& path, const QList<SheetRow>& rows) {
    const QString temporary = NameBeside(path);
    if (temporary.isEmpty())
        return false;
    lxw_workbook* workbook = workbook_new(QFile::encodeName(temporary).constData());
    bool written = workbook != nullptr;
    if (written) {
        written = Fill(workbook, rows);
        // workbook_close comes first in the expression, so it always runs and frees the workbook,
        // even after a failed Fill.
        written = workbook_close(workbook) == LXW_NO_ERROR && written;
    }
    if (written)
        written = std::rename(QFile::encodeName(temporary).constData(),
                              QFile::encodeName(path).constData()) == 0;
    if (!written)
        QFile::remove(temporary);
    return written;
}

} // namespace Platform
