// The GenFuns members for windows: captions and tool tips from the language files, list
// column widths.
#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"
#include "platform/ini/IniFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <dlfcn.h>

namespace Fundal {

namespace {

// The folder of this library, where the language files are installed beside the programs.
QString libraryFolder() {
    Dl_info info{};
    // dladdr on this function's own address names the shared object that holds it. On failure the
    // empty text is returned, so the default file name is then resolved against the current
    // folder.
    if (!dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString languageFile(const QString& given, const QString& defaultName) {
    // A given path is used only when it names an existing file; otherwise the default name beside
    // the library is used, even when that file is missing too.
    if (!given.isEmpty() && QFileInfo(given).isFile())
        return given;
    return QDir(libraryFolder()).filePath(defaultName);
}

} // namespace

void GenFuns::AdjListColWid(QTreeWidget* Target) const {
    // A list with no top-level items keeps its column widths unchanged.
    if (!Target || Target->topLevelItemCount() < 1)
        return;
    for (int column = 0; column < Target->columnCount(); ++column) {
        Target->resizeColumnToContents(column);
        bool isNumber = false;
        // The minimum is the header item's UserRole data, and a value that is not a number leaves
        // the fitted width alone. For example, a Tag of 80 widens a 50-pixel column to 80 but
        // leaves a 120-pixel column as it is.
        const int minimum = Target->headerItem()->data(column, Qt::UserRole).toInt(&isNumber);
        if (isNumber && Target->columnWidth(column) < minimum)
            Target->setColumnWidth(column, minimum);
    }
}

void GenFuns::SetMenuCaption(QWidget* Target, const QString& MenusFile) const {
    if (!Target)
        return;
    // Read once for every control: a window asks for dozens of keys.
    const Platform::IniDocument file =
        Platform::IniFile::Load(languageFile(MenusFile, QStringLiteral("menus.dll")))
            .value_or(Platform::IniDocument());
    for (QObject* control : ControlName::Controls(Target)) {
        auto* menu = qobject_cast<QMenu*>(control);
        auto* action = qobject_cast<QAction*>(control);
        // Only menus and actions that are not separators take captions; every other control is
        // skipped.
        if (!menu && (!action || action->isSeparator()))
            continue;
        const QString caption =
            Platform::IniFile::Read(file, Target->objectName(), ControlName::Key(control));
        // An empty or missing entry keeps the caption the window already set.
        if (caption.isEmpty())
            continue;
        if (menu)
            menu->setTitle(caption);
        else
            action->setText(caption);
    }
}

void GenFuns::SetTip(QWidget* Target, const QString& TipsFile) const {
    if (!Target)
        return;
    const Platform::IniDocument file =
        Platform::IniFile::Load(languageFile(TipsFile, QStringLiteral("tips.dll")))
            .value_or(Platform::IniDocument());
    // The window's objectName is the section for every key, including the button and panel keys.
    const QString section = Target->objectName();
    for (QObject* control : ControlName::Controls(Target)) {
        const QString name = control->objectName();
        if (auto* toolBar = qobject_cast<QToolBar*>(control)) {
            // Buttons are numbered from 1 in actions() order, separators included, to match
            // ControlName's keys.
            const QList<QAction*> buttons = toolBar->actions();
            for (qsizetype i = 0; i < buttons.size(); ++i)
                buttons[i]->setToolTip(Platform::IniFile::Read(
                    file, section, name + QStringLiteral(".Buttons(%1)").arg(i + 1)));
        }
        // Panels arrive in their number order, so the first is keyed ".Panels(1)".
        if (auto* statusBar = qobject_cast<QStatusBar*>(control)) {
            const QList<QWidget*> panels = ControlName::Panels(statusBar);
            for (qsizetype i = 0; i < panels.size(); ++i)
                panels[i]->setToolTip(Platform::IniFile::Read(
                    file, section, name + QStringLiteral(".Panels(%1)").arg(i + 1)));
        }
        // Menus and menu items have no tool tip of their own.
        if (control->isWidgetType() && !qobject_cast<QMenu*>(control) &&
            !qobject_cast<QMenuBar*>(control))
            static_cast<QWidget*>(control)->setToolTip(
                Platform::IniFile::Read(file, section, ControlName::Key(control)));
    }
}

} // namespace Fundal
