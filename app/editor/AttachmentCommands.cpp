/*
 * Carries out the attachment commands chosen by index. The file and folder dialogs gather paths,
 * and each path goes through AddOne. AddOne refuses a path a saved message cannot store and hands
 * every other path to the AttachmentList. The markChanged hook fires only when the list really
 * changes. Run's result tells the caller whether the command reached its end step.
 */
#include "app/editor/AttachmentCommands.h"

#include "app/Version.h"
#include "foundation/APIFuns.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/TemplateData.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QDir>
#include <QWidget>

namespace Tavrel {

namespace {

// With no owner the dialogs get 0, so they open with no parent window.
quintptr Handle(QWidget* owner) {
    return owner ? quintptr(owner->winId()) : 0;
}

} // namespace

AttachmentCommands::AttachmentCommands(QWidget* owner, AttachmentList list, Hooks hooks)
    : owner_(owner), list_(list), hooks_(std::move(hooks)) {}

// An unknown index does nothing and still returns true, as Remove, Clear and Open always do.
bool AttachmentCommands::Run(int index) {
    switch (index) {
    case AddFilesIndex:
        return AddFiles();
    case AddFolderIndex:
        return AddFolder();
    case RemoveIndex:
        Remove();
        return true;
    case ClearIndex:
        Clear();
        return true;
    case OpenIndex:
        Open();
        return true;
    default:
        return true;
    }
}

bool AttachmentCommands::AddFiles() {
    // The last argument asks for a multiple choice. The filter is a description and a pattern,
    // each ended by a NUL character.
    const QStringList chosen = Fundal::APIFuns().GetFilesOpenName(
        Handle(owner_), QStringLiteral("Select Files"),
        QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0), {}, true);
    if (chosen.isEmpty())
        return false;
    // With several entries the code takes the first as the folder and the rest as names in it:
    // {"C:/m", "a.txt", "b.txt"} adds "C:/m/a.txt" and "C:/m/b.txt".
    if (chosen.size() == 1) {
        AddOne(chosen.first());
        return true;
    }
    const QDir folder(chosen.first());
    // The loop stops at the first path that cannot be read. Paths added before it stay, and the
    // command still returns true.
    for (qsizetype i = 1; i < chosen.size(); ++i)
        if (!AddOne(folder.filePath(chosen[i])))
            break;
    return true;
}

bool AttachmentCommands::AddFolder() {
    const QString path =
        Fundal::APIFuns().ChooseFolder(Handle(owner_), QStringLiteral("Select Folder"));
    if (path.isEmpty())
        return false;
    // A drive's root is refused with the DRIVE_ATT tip.
    if (QDir(path).isRoot()) {
        Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Information,
                                       QLatin1String(AppTitle),
                                       Mailcore::Tips::GetTip(QStringLiteral("DRIVE_ATT")));
        return false;
    }
    AddOne(path);
    return true;
}

bool AttachmentCommands::AddOne(const QString& path) {
    // A '|' gets the ATTACH_BAR tip; any other refused character gets ATTACH_BREAK.
    if (const auto character = Mailcore::TemplateAttachment::Unstorable(path)) {
        // Refused here, not at the save, where the path would come back as other files.
        const QString key =
            *character == u'|' ? QStringLiteral("ATTACH_BAR") : QStringLiteral("ATTACH_BREAK");
        Platform::MessageBoxSeam::Show(
            Platform::MessageBoxSeam::Style::Exclamation, QLatin1String(AppTitle),
            u'\'' + path + QStringLiteral("' ") + Mailcore::Tips::GetTip(key));
        return true; // the files after it are still added
    }
    // A path already listed counts as success but does not mark the message changed.
    switch (list_.AddPath(path)) {
    case AttachmentList::Added::Yes:
        hooks_.markChanged();
        return true;
    case AttachmentList::Added::AlreadyListed:
        return true;
    case AttachmentList::Added::NotFound:
        break;
    }
    return false;
}

void AttachmentCommands::Remove() {
    // The message is marked changed only when an item was really removed.
    if (list_.RemoveSelected())
        hooks_.markChanged();
}

void AttachmentCommands::Clear() {
    // This marks the message changed even when the list was already empty.
    list_.Clear();
    hooks_.markChanged();
}

void AttachmentCommands::Open() {
    const QString path = list_.SelectedPath();
    if (!path.isEmpty())
        hooks_.open(path);
}

} // namespace Tavrel
