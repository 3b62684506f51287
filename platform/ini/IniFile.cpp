#include "platform/ini/IniFile.h"

namespace Platform {

QString IniFile::Read(const QString&, const QString&, const QString&) {
    return {};
}

bool IniFile::Write(const QString&, const QString&, const QString&, const QString&) {
    return false;
}

} // namespace Platform
