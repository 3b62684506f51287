#pragma once

#include "app/editor/AttachmentList.h"

#include <QString>

#include <functional>

class QWidget;

namespace Tavrel {

// The attachment commands of the editor's buttons and the Insert menu: add files, add a folder,
// remove, clear and open. The file and folder dialogs go through the common dialog seam, boxes
// through the message box seam.
class AttachmentCommands {
public:
    enum Index {
        AddFilesIndex = 2,
        RemoveIndex = 3,
        ClearIndex = 4,
        OpenIndex = 5,
        AddFolderIndex = 21
    };

    struct Hooks {
        std::function<void()> markChanged;
        // Opens an attached file or folder with the desktop's program.
        std::function<void(const QString& path)> open;
    };

    AttachmentCommands(QWidget* owner, AttachmentList list, Hooks hooks);

    // Runs the command; false when a cancelled dialog or a refused folder leaves out the end
    // step that hides the palette and the suggestions.
    bool Run(int index);

    bool AddFiles();
    bool AddFolder();
    void Remove();
    void Clear();
    void Open();

private:
    // False when the path could not be read; the command then ends. A path a saved message
    // cannot keep is refused with a box.
    bool AddOne(const QString& path);

    QWidget* owner_;
    AttachmentList list_;
    Hooks hooks_;
};

} // namespace Tavrel
