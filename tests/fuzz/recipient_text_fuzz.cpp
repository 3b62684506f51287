// A recipient text file of any bytes, read in one- and two-column mode.
// links: mailcore
#include "mailcore/recipients/RecipientReader.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = Fuzz::WriteFile(QStringLiteral("list.txt"), Fuzz::Bytes(data, size));
    const Mailcore::RecipientReader reader;
    reader.ReadText(path, QStringLiteral("1"), {});
    reader.ReadText(path, QStringLiteral("2"), QStringLiteral("\t"));
    reader.ReadText(path, QStringLiteral("2"), QStringLiteral(";;"));
    return 0;
}
