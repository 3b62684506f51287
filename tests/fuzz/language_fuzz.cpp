// A language file (tips.dll, menus.dll, menutips.dll) of any bytes, looked up by section and
// key as the windows and messages do, and the character-set list beside it.
// links: fundal_core
#include "foundation/APIFuns.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = Fuzz::WriteFile(QStringLiteral("tips.dll"), Fuzz::Bytes(data, size));
    const Fundal::APIFuns api;
    api.ReadIni(path, QStringLiteral("Message & Text"), QStringLiteral("NEED_SMTP"));
    api.ReadIni(path, QStringLiteral("frmPubMain"), QStringLiteral("sbtSend(0)"));
    api.ReadIni(path, QStringLiteral("Menus"), QStringLiteral("menFile"));
    return 0;
}
