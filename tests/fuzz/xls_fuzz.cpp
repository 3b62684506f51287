// A .xls workbook of any bytes: every sheet's rows, under small caps so a run stays quick.
// links: corvimo_platform_workbook
#include "platform/workbook/XlsReader.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = Fuzz::WriteFile(QStringLiteral("book.xls"), Fuzz::Bytes(data, size));
    Platform::WorkbookLimits limits;
    limits.PartBytes = 16 * 1024 * 1024;
    limits.Rows = 100000;
    const auto book = Platform::XlsReader::Open(path, limits);
    if (book) {
        for (int i = 0; i < book->SheetNames().size(); ++i)
            book->Rows(i);
    }
    return 0;
}
