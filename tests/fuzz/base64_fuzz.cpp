// Base64 text of any characters, decoded to text in a few character sets.
// links: fundal_core
#include "foundation/Base64.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(Fuzz::Bytes(data, size));
    const Fundal::Base64 base64;
    for (const char* charset : {"utf-8", "iso-2022-jp", "windows-1252", "utf-16"})
        base64.Decode(text, QLatin1String(charset));
    return 0;
}
