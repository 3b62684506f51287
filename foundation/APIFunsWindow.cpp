// The APIFuns members for dialogs, menus, drag and drop, edit and list controls, the clipboard
// and the trash.
#include "foundation/APIFuns.h"

#include "foundation/FileDialogFilter.h"
#include "foundation/GenFuns.h"
#include "foundation/LVHeaderColor.h"
#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/WidgetApplication.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>

namespace Fundal {

namespace {

using Platform::CommonDialogSeam;

// Gives the widget whose native window id is handle. A zero handle, or no widget support, gives
// nullptr, so callers can pass a missing owner straight on.
QWidget* windowOf(quintptr handle) {
    return handle && Platform::WidgetsAvailable() ? QWidget::find(WId(handle)) : nullptr;
}

// The request arrives by value, so setting its owner changes only this copy. A zero or unknown
// handle shows the dialog with no owner.
CommonDialogSeam::Answer showDialog(CommonDialogSeam::Request request, quintptr owner) {
    request.owner = windowOf(owner);
    return CommonDialogSeam::Show(request);
}

// The items of a menu by position: hidden items take no position, separators do.
QList<QAction*> menuItems(QWidget* menu) {
    // qobject_cast gives nullptr for nullptr and for any widget that is neither a QMenu nor a
    // QMenuBar. Such input yields no items, and SetRadioMenu and GetSubMenuHandle then do nothing.
    if (!qobject_cast<QMenu*>(menu) && !qobject_cast<QMenuBar*>(menu))
        return {};
    QList<QAction*> items = menu->actions();
    // Dropping hidden actions shifts later positions down. For example, with A, hidden B, a
    // separator and C, position 1 is the separator and position 2 is C.
    items.removeIf([](const QAction* a) { return !a->isVisible(); });
    return items;
}

// Serves QTextEdit and QPlainTextEdit, which share these member names. Action names must match
// exactly, including case, and any other name does nothing.
template <typename Edit> void editCommand(Edit* edit, const QString& action) {
    if (action == QLatin1String("Undo") || action == QLatin1String("Redo"))
        edit->undo();
    else if (action == QLatin1String("Cut"))
        edit->cut();
    else if (action == QLatin1String("Copy"))
        edit->copy();
    else if (action == QLatin1String("Paste"))
        edit->paste();
    else if (action == QLatin1String("Delete"))
        edit->textCursor().removeSelectedText();
}

// In QLineEdit, del() removes the character right of the cursor when nothing is selected, so
// Delete is only passed on while there is a selection.
void lineEditCommand(QLineEdit* edit, const QString& action) {
    if (action == QLatin1String("Undo") || action == QLatin1String("Redo"))
        edit->undo();
    else if (action == QLatin1String("Cut"))
        edit->cut();
    else if (action == QLatin1String("Copy"))
        edit->copy();
    else if (action == QLatin1String("Paste"))
        edit->paste();
    else if (action == QLatin1String("Delete") && edit->hasSelectedText())
        edit->del();
}

// The trash lives under the generic data location, which on Linux is ~/.local/share/Trash.
QString trashFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash");
}

// mkpath also succeeds for folders that already exist. Both the files and info subfolders are
// needed. The trash root is then limited to its owner, and a failure in any step gives false.
bool ensureTrash() {
    const QDir trash(trashFolder());
    if (!trash.mkpath(QStringLiteral("files")) || !trash.mkpath(QStringLiteral("info")))
        return false;
    return QFile::setPermissions(trash.path(),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Counts above the largest 32-bit signed value come back as words rather than digits. For example,
// 3000000000 gives "Over 2147483647".
QString countText(qint64 number) {
    return number > 2147483647 ? QStringLiteral("Over 2147483647") : QString::number(number);
}

// A symbolic link counts as 0, so its target is never added. A folder counts every file in its
// whole tree, hidden and system files included, and nested links are skipped.
qint64 sizeOf(const QFileInfo& entry) {
    if (entry.isSymLink())
        return 0;
    if (!entry.isDir())
        return entry.size();
    qint64 size = 0;
    QDirIterator it(entry.filePath(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isSymLink())
            size += it.fileInfo().size();
    }
    return size;
}

} // namespace

// Any nonzero Accept turns drops on, and 0 turns them off.
void APIFuns::AcceptDragFiles(QWidget* CtrHandle, qint32 Accept) const {
    if (CtrHandle && Platform::WidgetsAvailable())
        CtrHandle->setAcceptDrops(Accept != 0);
}

void APIFuns::MapNetDrive(quintptr, qint32) const {}

void APIFuns::DisconnectNetDrive(quintptr, qint32) const {}

// With one file, or none when cancelled, the list comes back as the dialog gave it. With several,
// item 0 is the folder of the first file and the rest are names relative to it. For example,
// /a/x.txt and /a/y.txt give "/a", "x.txt", "y.txt".
QStringList APIFuns::GetFilesOpenName(quintptr WinHandle, const QString& Title,
                                      const QString& Filter, const QString& DefDir,
                                      bool MultiSel) const {
    CommonDialogSeam::Request request;
    request.kind = MultiSel ? CommonDialogSeam::Kind::OpenFiles : CommonDialogSeam::Kind::OpenFile;
    request.title = Title;
    request.nameFilters = FileDialogFilter::ToNameFilters(Filter);
    request.directory = DefDir;
    const QStringList files = showDialog(request, WinHandle).files;
    if (files.size() < 2)
        return files;
    // Several files: their folder first, then their names.
    const QDir folder = QFileInfo(files.first()).absoluteDir();
    QStringList result{folder.absolutePath()};
    for (const QString& file : files)
        result.append(folder.relativeFilePath(file));
    return result;
}

QString APIFuns::GetFileSaveName(quintptr WinHandle, const QString& Title, const QString& FileName,
                                 const QString& Filter, const QString& DefDir,
                                 const QString& DefExt) const {
    CommonDialogSeam::Request request;
    request.kind = CommonDialogSeam::Kind::SaveFile;
    request.title = Title;
    request.fileName = FileName;
    request.nameFilters = FileDialogFilter::ToNameFilters(Filter);
    request.directory = DefDir;
    request.defaultSuffix = DefExt;
    // value(0) gives an empty string when the dialog is cancelled.
    return showDialog(request, WinHandle).files.value(0);
}

// Paints the icon at the top left of each non-null device, 16 pixels square on the small one and
// 32 on the big one. Whatever the device already held is painted over, not cleared.
void APIFuns::GetFileIcon(const QString& FileName, QPaintDevice* SmallPicDC,
                          QPaintDevice* BigPicDC) const {
    if (!Platform::WidgetsAvailable())
        return;
    const QIcon icon = QFileIconProvider().icon(QFileInfo(FileName));
    for (auto [device, size] : {std::pair{SmallPicDC, 16}, std::pair{BigPicDC, 32}}) {
        if (!device)
            continue;
        QPainter painter(device);
        icon.paint(&painter, QRect(0, 0, size, size));
    }
}

// Gives -1 on cancel or an invalid colour. Otherwise red goes in the low byte and blue in the
// third. For example, pure blue (0, 0, 255) gives 255 << 16 = 16711680.
qint32 APIFuns::SelectColor(quintptr WinHandle) const {
    CommonDialogSeam::Request request;
    request.kind = CommonDialogSeam::Kind::Color;
    const CommonDialogSeam::Answer answer = showDialog(request, WinHandle);
    if (!answer.accepted || !answer.color.isValid())
        return -1;
    const QColor color = answer.color.toRgb();
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The action is trimmed first, so " Copy " works. The line edit cast is tried first, and a widget
// of any other type is ignored.
void APIFuns::TxtOperate(QWidget* TxtHandle, const QString& Action) const {
    if (!TxtHandle || !Platform::WidgetsAvailable())
        return;
    const QString action = Action.trimmed();
    if (auto* line = qobject_cast<QLineEdit*>(TxtHandle))
        lineEditCommand(line, action);
    else if (auto* text = qobject_cast<QTextEdit*>(TxtHandle))
        editCommand(text, action);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(TxtHandle))
        editCommand(plain, action);
}

void APIFuns::AddHScrollToListBox(QWidget*, qint32) const {}

// Pos counts visible items, separators included. A Pos out of range or on a separator leaves the
// menu untouched. Only the chosen item is made checkable. The others are set unchecked, which
// changes nothing on actions that are not checkable.
void APIFuns::SetRadioMenu(QWidget* MenuHandle, qint32 Pos) const {
    const QList<QAction*> items = menuItems(MenuHandle);
    if (Pos < 0 || Pos >= items.size() || items[Pos]->isSeparator())
        return;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i == Pos)
            items[i]->setCheckable(true);
        items[i]->setChecked(i == Pos);
    }
}

// Only a menu bar that is a direct child of the window is found. nullptr if there is none or the
// handle is unknown.
QMenuBar* APIFuns::GetMenuHandle(quintptr WinHandle) const {
    QWidget* window = windowOf(WinHandle);
    return window ? window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Gives nullptr for a position out of range, an item without a submenu, or a handle that is not a
// menu.
QMenu* APIFuns::GetSubMenuHandle(QWidget* MenuHandle, qint32 Pos) const {
    const QList<QAction*> items = menuItems(MenuHandle);
    return Pos >= 0 && Pos < items.size() ? items[Pos]->menu() : nullptr;
}

// The dialog starts in the home folder; cancelling gives an empty string.
QString APIFuns::ChooseFolder(quintptr WinHandle, const QString& Prompt) const {
    CommonDialogSeam::Request request;
    request.kind = CommonDialogSeam::Kind::Folder;
    request.title = Prompt;
    request.directory = QDir::homePath();
    return showDialog(request, WinHandle).files.value(0);
}

// Gives the first local-file URL in the drop and skips remote ones. The result is empty when there
// is none.
QString APIFuns::DropFiles(const QMimeData* hDrop) const {
    if (!hDrop)
        return QString();
    for (const QUrl& url : hDrop->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return QString();
}

// The argument is ignored. Gives the count of top-level entries in the trash's files folder and
// their total size, each folder measured through its whole tree. For example, 3 items of 1024
// bytes in all give "3|1024", and a missing trash gives "0|0".
QString APIFuns::QueryRecycleBin(const QString&) const {
    const QFileInfoList items =
        QDir(trashFolder() + QStringLiteral("/files"))
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    qint64 size = 0;
    for (const QFileInfo& item : items)
        size += sizeOf(item);
    return countText(items.size()) + QLatin1Char('|') + countText(size);
}

void APIFuns::DelUntilReboot(const QString&) const {}

// BgColor becomes a colour string through GenFuns::LongToHTMLColor and is set as the Base role,
// which item views paint behind their items. Widgets that are not item views are ignored.
void APIFuns::SetTreeViewBgColor(QWidget* TvHandle, qint32 BgColor) const {
    auto* view = qobject_cast<QAbstractItemView*>(TvHandle);
    if (!view || !Platform::WidgetsAvailable())
        return;
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, QColor(GenFuns().LongToHTMLColor(BgColor)));
    view->setPalette(palette);
}

// Empties the files and info folders but keeps the folders themselves. Links are removed as files,
// so their targets stay. The directorysizes file at the trash root goes as well.
void APIFuns::EmptyRecycleBin(quintptr, const QString&) const {
    const QDir trash(trashFolder());
    for (const QString& folder : {QStringLiteral("files"), QStringLiteral("info")}) {
        QDir dir(trash.filePath(folder));
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }
    QFile::remove(trash.filePath(QStringLiteral("directorysizes")));
}

void APIFuns::SetLVHeaderColor(QWidget* Handle, bool SetUnset, qint32 BgColor,
                               qint32 ForeColor) const {
    if (Platform::WidgetsAvailable())
        LVHeaderColor::HookListViewHeader(Handle, SetUnset, BgColor, ForeColor);
}

void APIFuns::DelToRecycled(const QString& FileName) const {
    // Without a trash folder Qt would move the file into the current folder instead.
    if (!FileName.isEmpty() && ensureTrash())
        QFile::moveToTrash(FileName);
}

void APIFuns::ShowFileFolderProperties(quintptr, const QString&) const {}

void APIFuns::SetClipboardText(const QString& Text) const {
    if (Platform::WidgetsAvailable())
        QGuiApplication::clipboard()->setText(Text);
}

// Text is cut at its first NUL character, so "ab", NUL, "cd" gives "ab". An empty string comes
// back without widgets or without text on the clipboard.
QString APIFuns::GetClipboardText() const {
    if (!Platform::WidgetsAvailable())
        return QString();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return QString();
    return data->text().section(QChar(0), 0, 0);
}

// Needs a QApplication, because topLevelWidgets is a widget call. Hidden windows are searched too.
// The first window whose title matches exactly gives its native id, and 0 means no match.
quintptr APIFuns::FindWindowTitle(const QString& Title) const {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isWindow() && window->windowTitle() == Title)
            return window->winId();
    }
    return 0;
}

} // namespace Fundal
