#include "foundation/APIFuns.h"

namespace Fundal {

qint32 APIFuns::GetWindowsVersion() const {
    return 0;
}
void APIFuns::ExecFile(const QString&, qint32) const {}
void APIFuns::ExecCmd(const QString&, qint32) const {}
QString APIFuns::ReadIni(const QString&, const QString&, const QString&) const {
    return {};
}
bool APIFuns::WriteIni(const QString&, const QString&, const QString&, const QString&) const {
    return false;
}
QString APIFuns::GetSysPath(const QString&) const {
    return {};
}
quintptr APIFuns::FindWindowTitle(const QString&) const {
    return 0;
}
void APIFuns::Wait(qint32) const {}
QString APIFuns::GetSpecialFolder(qint16) const {
    return {};
}
QString APIFuns::GetUserTempPath() const {
    return {};
}
void APIFuns::KillProcess(const QString&) const {}

} // namespace Fundal
