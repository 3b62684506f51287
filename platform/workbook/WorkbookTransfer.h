#pragma once

#include "platform/workbook/WorkbookReader.h"

#include <QIODevice>

namespace Platform {

// What the workbook reader program hands its caller over a pipe: the sheet names, then each
// sheet's rows, a mark that the sheet cannot be read or the number of an earlier sheet whose
// rows it shares, then an end mark, so a cut-off answer
// is never taken for a whole one. Texts go as UTF-8 behind a 32-bit length, so a row costs
// its bytes and eight more.
class WorkbookTransfer {
public:
    struct Book {
        QStringList Names;
        QList<std::optional<QList<SheetRow>>> Sheets; // one per name
    };

    static bool Write(QIODevice& out, const WorkbookReader& book);
    // Nothing for an answer that is cut off, has bytes past its end or does not add up.
    static std::optional<Book> Read(const QByteArray& bytes);
};

} // namespace Platform
