#pragma once

#include "app/editor/EditTarget.h"

#include <QString>

namespace Tavrel {

class HtmlEditor;

// The Edit menu's commands on their target (EditTarget): the rich body runs the editor's
// numbered command; a text control runs its own operation, once.
class EditCommands {
public:
    enum class Command { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, Find };

    // Runs the command; true when it edited the rich body, so the message counts as changed
    // (a text control reports its own change). Find asks for the text of a text control and
    // selects its first occurrence, leaving everything as it was when there is none; with no
    // target it shows "FIND_FOCUS".
    static bool Run(Command command, const EditTarget& target, HtmlEditor& editor);

    // Puts text at the target's caret in place of its selection, as a paste would, without the
    // clipboard; the rich body takes it as text and the focus. False when there is no target.
    static bool Insert(const EditTarget& target, HtmlEditor& editor, const QString& text);

    // The first occurrence of what, same case, from the start: its position, or -1.
    static qsizetype FindFirst(const QString& text, const QString& what);
};

} // namespace Tavrel
