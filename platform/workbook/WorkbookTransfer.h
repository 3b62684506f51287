#pragma once

#include "platform/workbook/WorkbookReader.h"

#include <QIODevice>

namespace Platform {

// What the workbook reader program hands its caller over a pipe: the sheet names, then, when
// asked for, each sheet's rows or a mark that the sheet cannot be read, then an end mark, so a
// cut-off answer is never taken for a whole one.
class WorkbookTransfer {
public:
    struct Book {
        QStringList Names;
        QList<std::optional<QList<SheetRow>>> Sheets; // empty when only the names were asked for
    };

    static bool Write(QIODevice& out, const WorkbookReader& book, bool rows);
    static std::optional<Book> Read(const QByteArray& bytes);
};

} // namespace Platform
