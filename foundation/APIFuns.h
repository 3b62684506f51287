#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QMenu;
class QMenuBar;
class QMimeData;
class QPaintDevice;
class QWidget;

namespace Fundal {

// The platform services the programs need, so no window reaches the platform itself. Window
// handles are WId values. WinState show codes are accepted and left to the window manager.
// Controls are passed as their QWidget; a menu handle is the QMenu or QMenuBar itself, and its
// items count by position, hidden items left out and separators counted. Without a QApplication
// the members for windows, dialogs and the clipboard do nothing and give their empty result.
class APIFuns {
public:
    // Always 6, so callers never take the branches meant for older systems.
    qint32 GetWindowsVersion() const;
    void AcceptDragFiles(QWidget* CtrHandle, qint32 Accept) const;
    // Network drives have no dialogs here: these do nothing.
    void MapNetDrive(quintptr WinHandle, qint32 Action) const;
    void DisconnectNetDrive(quintptr WinHandle, qint32 Action) const;
    // Filter: pairs of a description and patterns, each part ended by a NUL. One chosen file
    // gives its full path; several give their folder followed by their names; a cancel nothing.
    QStringList GetFilesOpenName(quintptr WinHandle, const QString& Title, const QString& Filter,
                                 const QString& DefDir = QString(), bool MultiSel = false) const;
    // The chosen path, or the empty text when cancelled.
    QString GetFileSaveName(quintptr WinHandle, const QString& Title, const QString& FileName,
                            const QString& Filter, const QString& DefDir = QString(),
                            const QString& DefExt = QString()) const;
    // Paints the file's icon at 16 and at 32 pixels into the top-left corner of each device.
    void GetFileIcon(const QString& FileName, QPaintDevice* SmallPicDC,
                     QPaintDevice* BigPicDC) const;
    // Opens the file with the program the desktop associates with it.
    void ExecFile(const QString& FileName, qint32 WinState) const;
    // Opens a document, a program or an address named by the whole text; no shell is involved.
    void ExecCmd(const QString& Command, qint32 WinState) const;
    // The chosen colour (red in the lowest byte), or -1 when cancelled.
    qint32 SelectColor(quintptr WinHandle) const;
    // "Undo", "Redo", "Cut", "Copy", "Paste" or "Delete" (blanks around it ignored) on a line or
    // text edit; any other text does nothing.
    void TxtOperate(QWidget* TxtHandle, const QString& Action) const;
    QString ReadIni(const QString& FileName, const QString& Segment, const QString& KeyName) const;
    // Qt list boxes already scroll sideways to their widest entry: this does nothing.
    void AddHScrollToListBox(QWidget* Handle, qint32 Width) const;
    // True when the file was written; line breaks in any argument become blanks.
    bool WriteIni(const QString& FileName, const QString& Segment, const QString& KeyName,
                  const QString& KeyValue) const;
    // Checks the item at Pos and clears the check of every other item of the menu.
    void SetRadioMenu(QWidget* MenuHandle, qint32 Pos) const;
    // The window's menu bar, or nullptr.
    QMenuBar* GetMenuHandle(quintptr WinHandle) const;
    // The sub-menu that the item at Pos opens, or nullptr.
    QMenu* GetSubMenuHandle(QWidget* MenuHandle, qint32 Pos) const;
    // "W" the system's base folder, "P" its program folder; the empty text otherwise.
    QString GetSysPath(const QString& Class) const;
    // The handle of one of this program's top-level windows whose title is exactly Title, or 0.
    quintptr FindWindowTitle(const QString& Title) const;
    // The chosen folder, or the empty text when cancelled.
    QString ChooseFolder(quintptr WinHandle, const QString& Prompt) const;
    // The path of the first local file of a drop, or the empty text.
    QString DropFiles(const QMimeData* hDrop) const;
    void Wait(qint32 Milliseconds) const;
    // The folder of a CSIDL code, or 9966 for the system folder.
    QString GetSpecialFolder(qint16 ID) const;
    // The user's trash: "items|bytes", a part above 2147483647 as "Over 2147483647". The
    // trash is the user's own, whatever Drive names.
    QString QueryRecycleBin(const QString& Drive = QString()) const;
    // The user's temporary folder, ending with a separator.
    QString GetUserTempPath() const;
    // Nothing is deleted at the next start here: this does nothing.
    void DelUntilReboot(const QString& FileName) const;
    void SetTreeViewBgColor(QWidget* TvHandle, qint32 BgColor) const;
    // Empties the user's trash without asking.
    void EmptyRecycleBin(quintptr WinHandle, const QString& Drive = QString()) const;
    // Colours the column header of one list (tree or table view); SetUnset False undoes it.
    void SetLVHeaderColor(QWidget* Handle, bool SetUnset, qint32 BgColor = 0,
                          qint32 ForeColor = 0) const;
    // Moves the file or folder to the user's trash without asking.
    void DelToRecycled(const QString& FileName) const;
    // The desktop has no common properties sheet: this does nothing.
    void ShowFileFolderProperties(quintptr Handle, const QString& FileFolderName) const;
    // Ends the user's other processes whose executable is named NameProcess.
    void KillProcess(const QString& NameProcess) const;
    void SetClipboardText(const QString& Text) const;
    // The clipboard's text up to a NUL, or the empty text.
    QString GetClipboardText() const;
};

} // namespace Fundal
