// A profile (INI) file of any bytes: keys read as the options and a template head are read,
// then one key written and read back.
// links: corvimo_platform_core
#include "platform/ini/IniFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = Fuzz::WriteFile(QStringLiteral("options.dll"), Fuzz::Bytes(data, size));
    for (const char* key : {"Use", "Default", "Startup", "Interval"})
        Platform::IniFile::Read(path, QStringLiteral("Other"), QLatin1String(key));
    Platform::IniFile::Read(path, QStringLiteral("Proxy Server"), QStringLiteral("Use"));
    Platform::IniFile::Read(path, QStringLiteral("Head"), QStringLiteral("Subject"));
    Platform::IniFile::Write(path, QStringLiteral("Position"), QStringLiteral("Left"),
                             QStringLiteral("10"));
    Platform::IniFile::Read(path, QStringLiteral("Position"), QStringLiteral("Left"));
    return 0;
}
