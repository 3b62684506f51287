/*
 * Forwards each of these APIFuns members straight to a Platform service, so the class keeps no
 * state and calls may come in any order. The window-state show codes given to ExecFile and ExecCmd
 * are accepted but not used. Each result is passed back exactly as the Platform call returns it.
 */
#include "foundation/APIFuns.h"

#include "platform/folders/SpecialFolders.h"
#include "platform/ini/IniFile.h"
#include "platform/process/ProcessKiller.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/wait/Waiter.h"

namespace Fundal {

// Callers branch on versions before 6 for workarounds this platform never needs.
qint32 APIFuns::GetWindowsVersion() const {
    return 6;
}

void APIFuns::ExecFile(const QString& FileName, qint32) const {
    Platform::ProcessLauncher::Open(FileName);
}

void APIFuns::ExecCmd(const QString& Command, qint32) const {
    Platform::ProcessLauncher::Run(Command);
}

QString APIFuns::ReadIni(const QString& FileName, const QString& Segment,
                         const QString& KeyName) const {
    return Platform::IniFile::Read(FileName, Segment, KeyName);
}

bool APIFuns::WriteIni(const QString& FileName, const QString& Segment, const QString& KeyName,
                       const QString& KeyValue) const {
    return Platform::IniFile::Write(FileName, Segment, KeyName, KeyValue);
}

QString APIFuns::GetSysPath(const QString& Class) const {
    // Only the exact texts "W" and "P" match, with case and blanks counting. For example, "w", "
    // W" or "" all fall through to the empty text.
    if (Class == u"W")
        return Platform::SpecialFolders::WindowsFolder();
    if (Class == u"P")
        return Platform::SpecialFolders::ProgramFilesFolder();
    return {};
}

void APIFuns::Wait(qint32 Milliseconds) const {
    Platform::Waiter::Sleep(Milliseconds);
}

QString APIFuns::GetSpecialFolder(qint16 ID) const {
    return Platform::SpecialFolders::Path(ID);
}

QString APIFuns::GetUserTempPath() const {
    return Platform::SpecialFolders::UserTempPath();
}

void APIFuns::KillProcess(const QString& NameProcess) const {
    Platform::ProcessKiller::KillByImageName(NameProcess);
}

} // namespace Fundal
