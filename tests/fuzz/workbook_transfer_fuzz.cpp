// The workbook reader program's answer of any bytes, as the main program takes it from the
// pipe: sheet names, each sheet's rows or its unreadable mark, and the end mark.
// links: corvimo_platform_workbook
#include "platform/workbook/WorkbookTransfer.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto book = Platform::WorkbookTransfer::Read(Fuzz::Bytes(data, size));
    if (book) {
        qsizetype cells = book->Names.size();
        for (const auto& sheet : book->Sheets)
            cells += sheet ? sheet->size() : 0;
        if (cells < 0)
            __builtin_trap();
    }
    return 0;
}
