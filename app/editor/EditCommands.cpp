/*
 * Runs Edit menu commands, and inserts text, on whatever EditTarget names. Run switches on the
 * target's kind. The rich body maps each command to the editor's numbered command. A recipient or
 * combo line uses QLineEdit's own operations. A Unicode box mixes its own calls with slots invoked
 * by name on its inner editor. Find on a text control asks for the text and selects the first
 * same-case match that FindFirst reports. Only the rich path can report an edit; text controls
 * report their own changes.
 */
#include "app/editor/EditCommands.h"

#include "app/editor/HtmlCommand.h"
#include "app/editor/HtmlEditor.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "unitext/UniText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace Tavrel {

namespace {

constexpr auto Title = "Corvimo";

// A value outside the enum falls through to 0.
int RichCommand(EditCommands::Command command) {
    using C = EditCommands::Command;
    switch (command) {
    case C::Undo:
        return HtmlCommand::Undo;
    case C::Redo:
        return HtmlCommand::Redo;
    case C::Cut:
        return HtmlCommand::Cut;
    case C::Copy:
        return HtmlCommand::Copy;
    case C::Paste:
        return HtmlCommand::Paste;
    case C::Delete:
        return HtmlCommand::Delete;
    case C::SelectAll:
        return HtmlCommand::SelectAll;
    case C::Find:
        return HtmlCommand::Find;
    }
    return 0;
}

bool RunOnRich(EditCommands::Command command, HtmlEditor& editor) {
    using C = EditCommands::Command;
    // Paste and Delete give the body the focus whether or not the editor reported the command
    // done.
    const bool done = editor.ExecCommand(RichCommand(command));
    if (command == C::Paste || command == C::Delete)
        editor.Focus();
    // Copy, SelectAll and Find leave the body as it was, so only the other commands count, and
    // only when ExecCommand reported success.
    const bool edits = command != C::Copy && command != C::SelectAll && command != C::Find;
    return done && edits;
}

// A Line target is the line edit itself; a Combo goes through its line edit, which Qt gives as
// null for a combo that is not editable. A null result makes Run and Insert do nothing.
QLineEdit* LineOf(const EditTarget& target) {
    if (target.kind == EditTarget::Kind::Line)
        return qobject_cast<QLineEdit*>(target.control);
    if (auto* combo = qobject_cast<QComboBox*>(target.control))
        return combo->lineEdit();
    return nullptr;
}

QString Ask() {
    return Platform::InputBoxSeam::Ask(Mailcore::Tips::GetTip(QStringLiteral("FIND_WHAT")),
                                       QLatin1String(Title));
}

// A recipient or combo box: its own operations; the focus stays where it is except on Delete.
void RunOnLine(EditCommands::Command command, QLineEdit* line) {
    using C = EditCommands::Command;
    // A read-only line still copies, selects and finds; only the editing operations are skipped.
    const bool locked = line->isReadOnly();
    switch (command) {
    case C::Undo:
        if (!locked)
            line->undo();
        break;
    case C::Redo:
        if (!locked)
            line->redo();
        break;
    case C::Cut:
        if (!locked)
            line->cut();
        break;
    case C::Copy:
        line->copy();
        break;
    case C::Paste:
        if (!locked)
            line->paste();
        break;
    case C::Delete:
        if (!locked)
            line->del();
        line->setFocus();
        break;
    case C::SelectAll:
        line->setSelection(0, int(line->text().size()));
        break;
    case C::Find: {
        const QString what = Ask();
        const qsizetype at = EditCommands::FindFirst(line->text(), what);
        // QLineEdit::setSelection takes a start and a length. Example: "cat" in "a cat" is found
        // at 2, so setSelection(2, 3).
        if (at >= 0)
            line->setSelection(int(at), int(what.size()));
        break;
    }
    }
}

// A Unicode text box: undo through the box, the other keystroke commands through its editor,
// none of them while the box is locked.
void RunOnBox(EditCommands::Command command, Lumitext::UniText* box) {
    using C = EditCommands::Command;
    const bool locked = box->Locked();
    QWidget* edit = box->EditWidget();
    // Calls a slot by name on the inner editor; with no editor widget the command does nothing.
    const auto invoke = [&](const char* slot) {
        if (edit)
            QMetaObject::invokeMethod(edit, slot);
    };
    switch (command) {
    case C::Undo:
        if (!locked)
            box->Undo();
        break;
    case C::Redo:
        if (!locked)
            invoke("redo");
        break;
    case C::Cut:
        if (!locked)
            invoke("cut");
        break;
    case C::Copy:
        invoke("copy");
        break;
    case C::Paste:
        if (!locked)
            invoke("paste");
        break;
    case C::Delete:
        // With a selection, Delete replaces it with nothing. Without one, a key press and release
        // reach the inner editor, as a Delete key would.
        if (box->SelLength() > 0) {
            box->SelText(QString());
        } else if (edit) {
            // The box's own Delete key: the character after the caret, a line end whole.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &press);
            QCoreApplication::sendEvent(edit, &release);
        }
        box->setFocus();
        break;
    case C::SelectAll:
        box->SetSel(0, int(box->Text().size()));
        box->setFocus();
        break;
    case C::Find: {
        const QString what = Ask();
        const qsizetype at = EditCommands::FindFirst(box->Text(), what);
        if (at >= 0)
            box->SetSel(int(at), int(at + what.size()));
        break;
    }
    }
}

} // namespace

// An empty search text gives -1 rather than indexOf's 0, so Find selects nothing. Example: "b" in
// "aBc" also gives -1, since case must match.
qsizetype EditCommands::FindFirst(const QString& text, const QString& what) {
    if (what.isEmpty())
        return -1;
    return text.indexOf(what, 0, Qt::CaseSensitive);
}

bool EditCommands::Run(Command command, const EditTarget& target, HtmlEditor& editor) {
    switch (target.kind) {
    case EditTarget::Kind::Rich:
        // Only the rich body reports edits; the text-control branches below always give false.
        return RunOnRich(command, editor);
    case EditTarget::Kind::Line:
    case EditTarget::Kind::Combo:
        if (QLineEdit* line = LineOf(target))
            RunOnLine(command, line);
        return false;
    case EditTarget::Kind::Box:
        if (auto* box = qobject_cast<Lumitext::UniText*>(target.control))
            RunOnBox(command, box);
        return false;
    case EditTarget::Kind::None:
        // With no target, Find shows a message; every other command does nothing.
        if (command == Command::Find)
            Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Information,
                                           QLatin1String(Title),
                                           Mailcore::Tips::GetTip(QStringLiteral("FIND_FOCUS")));
        return false;
    }
    // Reached only for a kind value outside the enum.
    return false;
}

bool EditCommands::Insert(const EditTarget& target, HtmlEditor& editor, const QString& text) {
    switch (target.kind) {
    case EditTarget::Kind::Rich:
        // Returns true without checking whether the editor took the text.
        editor.InsertText(text);
        editor.Focus();
        return true;
    case EditTarget::Kind::Line:
    case EditTarget::Kind::Combo:
        if (QLineEdit* line = LineOf(target)) {
            // QLineEdit::insert deletes any selected text before inserting, as a paste would.
            line->insert(text);
            return true;
        }
        return false;
    case EditTarget::Kind::Box:
        if (auto* box = qobject_cast<Lumitext::UniText*>(target.control)) {
            box->SelText(text);
            return true;
        }
        return false;
    case EditTarget::Kind::None:
        return false;
    }
    return false;
}

} // namespace Tavrel
