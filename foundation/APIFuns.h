#pragma once

#include <QString>
#include <QtGlobal>

namespace Fundal {

// The platform services the programs need, so no window reaches the platform itself. Window
// handles are WId values. WinState show codes are accepted and left to the window manager.
class APIFuns {
public:
    // The major version of the running kernel.
    qint32 GetWindowsVersion() const;
    // Opens the file with the program the desktop associates with it.
    void ExecFile(const QString& FileName, qint32 WinState) const;
    // Opens a document, a program or an address named by the whole text; no shell is involved.
    void ExecCmd(const QString& Command, qint32 WinState) const;
    QString ReadIni(const QString& FileName, const QString& Segment, const QString& KeyName) const;
    // True when the file was written; line breaks in any argument become blanks.
    bool WriteIni(const QString& FileName, const QString& Segment, const QString& KeyName,
                  const QString& KeyValue) const;
    // "W" the system's base folder, "P" its program folder; the empty text otherwise.
    QString GetSysPath(const QString& Class) const;
    // The handle of one of this program's top-level windows whose title is exactly Title, or 0.
    quintptr FindWindowTitle(const QString& Title) const;
    void Wait(qint32 Milliseconds) const;
    // The folder of a CSIDL code, or 9966 for the system folder.
    QString GetSpecialFolder(qint16 ID) const;
    // The user's temporary folder, ending with a separator.
    QString GetUserTempPath() const;
    // Ends the user's other processes whose executable is named NameProcess.
    void KillProcess(const QString& NameProcess) const;
};

} // namespace Fundal
