/*
 * Picks the parser from the first eight bytes of the file. One four-byte leading signature goes to
 * the .xlsx reader and one exact eight-byte signature to the .xls reader. Anything else gives
 * nothing, and so does a file shorter than the signature it would need.
 */
#include "platform/workbook/WorkbookParser.h"

#include "platform/workbook/XlsReader.h"
#include "platform/workbook/XlsxReader.h"

#include <QFile>

namespace Platform {

std::unique_ptr<WorkbookReader> WorkbookParser::Open(const QString& path, WorkbookLimits limits) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return XlsxReader::Open(path, limits);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return XlsReader::Open(path, limits);
    return nullptr;
}

} // namespace Platform
