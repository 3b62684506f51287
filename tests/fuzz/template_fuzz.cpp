// A template's head and content files of any bytes (the input split at its first NUL byte),
// read as opening a template or the scheduler's send reads them.
// links: mailcore
#include "mailcore/services/TemplateReader.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    Fuzz::WriteFile(QStringLiteral("head_T.dll"), split < 0 ? bytes : bytes.left(split));
    Fuzz::WriteFile(QStringLiteral("content_T.dll"),
                    split < 0 ? QByteArray() : bytes.mid(split + 1));
    Mailcore::TemplateReader(Fuzz::Folder()).Read(QStringLiteral("T"));
    return 0;
}
