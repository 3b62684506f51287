// The main window's Edit and Insert menus, the macro items and the handlers of its three
// Unicode text boxes.
#include "app/shell/StatusPanel.h"
#include "app/shell/frmPubMain.h"

#include "app/Version.h"
#include "app/editor/BackgroundSound.h"
#include "app/editor/BoxFocus.h"
#include "app/editor/EditCommands.h"
#include "app/editor/HtmlEditor.h"
#include "app/editor/MacroRouting.h"
#include "app/editor/RichBodyViews.h"
#include "app/editor/RichInsert.h"
#include "app/editor/SignatureInsert.h"
#include "app/editor/TextFromFile.h"
#include "app/settings/frmPubOptions.h"
#include "app/shell/StatusPanel.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/widgets/SignatureListApplier.h"
#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>

namespace Tavrel {

namespace {

using Command = EditCommands::Command;

// The item of a menu array: Index 0 is the named placeholder, 1 the first entry that
// LoadSignatureList or LoadMacroMenu put into the sub-menu, and so on.
QAction* RunTimeEntry(const QMenu* menu, int Index) {
    // Counts only actions that are not separators and have no objectName, so the named placeholder
    // is skipped and Index 1 is the first run-time entry. Index 0 or below never matches and gives
    // nullptr. Example: actions [placeholder, separator, A, B] with Index 2 give B.
    int seen = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->objectName().isEmpty())
            continue;
        if (++seen == Index)
            return action;
    }
    return nullptr;
}

// The Index of a chosen entry of a menu array; 0 for the placeholder.
int EntryIndex(const QMenu* menu, const QAction* entry) {
    // Walks Index from 1 until RunTimeEntry runs out, so each call is linear and the whole walk
    // quadratic in the entry count. The placeholder, a separator or an action not in the menu
    // gives 0.
    for (int Index = 1; const QAction* action = RunTimeEntry(menu, Index); ++Index)
        if (action == entry)
            return Index;
    return 0;
}

// The Index of the entry of that name now; 0 when none has it.
int EntryNamed(const QMenu* menu, const QString& name,
               const std::function<QString(const QAction*)>& nameOf) {
    // The first match wins, so with two entries of the same name the earlier one's Index is
    // returned.
    for (int Index = 1; const QAction* action = RunTimeEntry(menu, Index); ++Index)
        if (nameOf(action) == name)
            return Index;
    return 0;
}

} // namespace

// A choice that waits for a command before it is taken by its name: the list may have been
// rebuilt meanwhile, and an entry's place in it then names another.
void frmPubMain::InsertEntryInTurn(QMenu* menu, QAction* entry, const QString& kind,
                                   const std::function<QString(const QAction*)>& nameOf,
                                   const std::function<void(int Index)>& insert) {
    // A trigger on the placeholder or on a separator is dropped here.
    if (!EntryIndex(menu, entry))
        return;
    // The name is taken now, at the choice. The Index is looked up again only when the queued
    // command runs. The menu is captured as a raw pointer, so it must outlive the queued command.
    InTurn(CommandQueue::Kind::Edit, [this, menu, kind, nameOf, insert, name = nameOf(entry)] {
        if (const int Index = EntryNamed(menu, name, nameOf))
            return insert(Index);
        // Example: kind "signature" and name "Work" give: The signature "Work" is no longer in the
        // list: nothing was inserted.
        StatusPanel(Panel(1)).Show(QStringLiteral("The %1 \"%2\" is no longer in the list: "
                                                  "nothing was inserted.")
                                       .arg(kind, name));
    });
}

EditTarget frmPubMain::CurrentEditTarget() const {
    // The target follows whether the body is rich, mblnRichFocused and the focused widget. The
    // editor's click and key handlers set the flag, and a text box or sender combo that gains
    // focus clears it.
    return EditTarget::Of(IsRichBody(), mblnRichFocused, focusWidget());
}

void frmPubMain::RunEditCommand(int command) {
    // A busy rich editor only gets the status text: there is no return, and the command below
    // still runs.
    if (CurrentEditTarget().kind == EditTarget::Kind::Rich && editor_->Busy())
        TellEditorBusy();
    // The message is marked changed only when Run reports that the command did something.
    if (EditCommands::Run(static_cast<Command>(command), CurrentEditTarget(), *editor_))
        MarkChanged();
}

// An edit of the message, unless the options dialog is reloading the window's lists.
void frmPubMain::MarkChanged() {
    if (!frmPubOptions::pblnClose)
        SetChanged(true);
}

// Each Edit item maps to one Command, cast to int because RunEditCommand takes an int.
void frmPubMain::meneu_Click() {
    RunEditCommand(int(Command::Undo));
}

void frmPubMain::mener_Click() {
    RunEditCommand(int(Command::Redo));
}

void frmPubMain::menet_Click() {
    RunEditCommand(int(Command::Cut));
}

void frmPubMain::menec_Click() {
    RunEditCommand(int(Command::Copy));
}

void frmPubMain::menep_Click() {
    RunEditCommand(int(Command::Paste));
}

void frmPubMain::mened_Click() {
    RunEditCommand(int(Command::Delete));
}

void frmPubMain::menea_Click() {
    RunEditCommand(int(Command::SelectAll));
}

void frmPubMain::menef_Click() {
    RunEditCommand(int(Command::Find));
}

void frmPubMain::menei_Click() {
    // The message is marked changed even when the body had no such attribute to remove.
    editor_->RemoveBodyAttribute(QStringLiteral("background"));
    MarkChanged();
}

void frmPubMain::meneo_Click() {
    editor_->RemoveBodyAttribute(QStringLiteral("bgColor"));
    MarkChanged();
}

void frmPubMain::menes_Click() {
    // The message is marked changed only if Remove calls the callback.
    BackgroundSound::Remove(*editor_, [this] { MarkChanged(); });
}

void frmPubMain::meneh_Click() {
    sbt_Click(23);
}

void frmPubMain::menel_Click() {
    const auto answer = Platform::MessageBoxSeam::Show(
        Platform::MessageBoxSeam::Style::YesNoCancel, QLatin1String(AppTitle),
        Mailcore::Tips::GetTip(QStringLiteral("CLEAR_RECIP")));
    // No and Cancel both leave the recipients as they are.
    if (answer != Platform::MessageBoxSeam::Answer::Yes)
        return;
    // Indices 0 to 2 are the To, CC and BCC boxes, as LoadTemplate fills them. Focus then returns
    // to To.
    for (int i = 0; i < 3; ++i)
        SetRecipientText(i, QString());
    controls_->txt[0]->setFocus();
}

void frmPubMain::menit_Click() {
    // This is read once, so the file filter and the insert path below agree even if the body
    // switches meanwhile.
    const bool rich = IsRichBody();
    Platform::CommonDialogSeam::Request request;
    request.owner = this;
    request.title = QLatin1String(TextFromFile::Title);
    request.nameFilters = TextFromFile::Filters(rich);
    const auto answer = Platform::CommonDialogSeam::Show(request);
    // Only the first chosen file is used.
    if (!answer.accepted || answer.files.isEmpty())
        return;
    const auto text = TextFromFile::Read(answer.files.first());
    // An empty result ends the command with nothing inserted.
    if (!text)
        return;
    if (!rich) {
        // In a plain body the text goes, as text, into whatever box the current edit target names.
        EditCommands::Insert(CurrentEditTarget(), *editor_, *text);
        return;
    }
    // Into the editor's document as Design shows it, so a shown source cannot overwrite it.
    controls_->sst->setCurrentIndex(RichBodyViews::Design);
    // The callback's flag decides whether the message is marked changed.
    RichInsert::Html(*editor_, *text, [this](bool changed) {
        if (changed)
            MarkChanged();
    });
}

void frmPubMain::menil_Click() {
    RichInsert::Line(*editor_, [this](bool changed) {
        if (changed)
            MarkChanged();
    });
}

void frmPubMain::menissa_Click(int Index) {
    // Index counts run-time entries, so an out-of-range Index gives nullptr and nothing happens.
    const QAction* entry = RunTimeEntry(menus_->Menu(QStringLiteral("menis")), Index);
    if (!entry)
        return;
    const QString name = Mailcore::SignatureListApplier::NameOf(entry);
    const bool rich = IsRichBody();
    // Focus moves before the signature is resolved, so it moves even when no signature is found.
    // Setting mblnRichFocused makes later edit commands target the editor.
    if (rich) {
        controls_->sst->setCurrentIndex(0);
        mblnRichFocused = true;
    } else {
        controls_->utbContent->setFocus();
    }
    const auto& paths = Mailcore::DataFolders::Paths();
    // An empty result, when the name resolves to nothing, ends the command.
    const auto signature = SignatureInsert::Resolve(name, paths.psSignsPath, paths.psSignsFile);
    if (!signature)
        return;
    if (!rich) {
        // A linked page arrives as its text, without tags, once the editor has made it.
        if (!signature->Html)
            return controls_->utbContent->SelText(signature->Content);
        // The HTML is turned into text asynchronously, and nothing is inserted when the editor
        // gives no text.
        editor_->ReadText(signature->Content, [this](const std::optional<QString>& text) {
            if (text)
                controls_->utbContent->SelText(*text);
        });
        return;
    }
    // In the rich body, HTML content goes in as markup and other content as text. Then the editor
    // takes focus and the message is marked changed.
    if (signature->Html)
        editor_->InsertHtml(signature->Content);
    else
        editor_->InsertText(signature->Content);
    editor_->Focus();
    MarkChanged();
}

void frmPubMain::menimsa_Click(int Index) {
    // The macro's entry text is inserted as it stands.
    const QAction* entry = RunTimeEntry(menim(), Index);
    if (!entry)
        return;
    const QString name = entry->text();
    Lumitext::UniText* subject = controls_->utbSubject;
    MacroRouting::State state;
    Lumitext::UniText* signature = frmPubOptions::ShownSignatureBox();
    // optionsShown is true only while the options dialog shows a signature box. Tab 1 of sst
    // counts as the source view.
    state.optionsShown = signature != nullptr;
    state.subjectFocused = EditTarget::TextControl(focusWidget()).control == subject;
    state.richBody = IsRichBody();
    state.sourceShown = controls_->sst->currentIndex() == 1;
    Lumitext::UniText* box = nullptr;
    // Route picks the one box that receives the macro from the four flags.
    switch (MacroRouting::Route(state)) {
    case MacroRouting::Target::SignBox:
        box = signature;
        break;
    case MacroRouting::Target::Subject:
        box = subject;
        break;
    case MacroRouting::Target::Source:
        box = controls_->utbSource;
        break;
    case MacroRouting::Target::PlainBody:
        box = controls_->utbContent;
        break;
    case MacroRouting::Target::RichBody:
        // The rich body takes the text through the editor. views_ is told of the edit, and the
        // message is marked changed here. Every other target gets the text at its selection, then
        // focus.
        editor_->InsertText(name);
        views_->EditorEdited();
        editor_->Focus();
        MarkChanged();
        return;
    }
    box->SelText(name);
    box->setFocus();
}

void frmPubMain::ConnectEditHandlers() {
    using Lumitext::UniText;
    // The signature and macro entries are rebuilt whenever their lists change; their sub-menus
    // hand each choice on, so a rebuild needs no connections of its own.
    QMenu* signatures = menus_->Menu(QStringLiteral("menis"));
    // The connection is on the sub-menu's triggered signal, so entries added by a later rebuild
    // are covered without new connections.
    connect(signatures, &QMenu::triggered, this, [this, signatures](QAction* entry) {
        InsertEntryInTurn(signatures, entry, QStringLiteral("signature"),
                          &Mailcore::SignatureListApplier::NameOf,
                          [this](int Index) { menissa_Click(Index); });
    });
    connect(menim(), &QMenu::triggered, this, [this](QAction* entry) {
        InsertEntryInTurn(
            menim(), entry, QStringLiteral("macro"),
            [](const QAction* action) { return action->text(); },
            [this](int Index) { menimsa_Click(Index); });
    });
    // boxFocus_ owns the watcher. The raw pointer is only used for the connections below.
    boxFocus_ = std::make_unique<BoxFocus>();
    BoxFocus* focus = boxFocus_.get();
    for (UniText* box : {controls_->utbSubject, controls_->utbContent, controls_->utbSource}) {
        focus->Watch(box);
        connect(box, &UniText::Change, this, &frmPubMain::TextBox_Change);
        connect(box, &UniText::Click, this, &frmPubMain::TextBox_Click);
        // MouseMove's arguments are ignored. The captured box gives the tooltip shown as the hint.
        connect(box, &UniText::MouseMove, this,
                [this, box](int&, int, float&, float&) { TextBox_MouseMove(box); });
    }
    // Focus in any of the three boxes sends edit commands to that box instead of the rich editor.
    connect(focus, &BoxFocus::GotFocus, this, [this](QWidget*) { mblnRichFocused = false; });
    connect(focus, &BoxFocus::LostFocus, this, [this](QWidget* box) {
        // Leaving the subject or the plain body hides lstFilter. Leaving the source box keeps it
        // shown.
        if (box != controls_->utbSource)
            controls_->lstFilter->hide();
    });
}

void frmPubMain::TextBox_Change() {
    // An edit in any of the three boxes marks the message changed, except while pblnClose is set.
    MarkChanged();
}

void frmPubMain::TextBox_Click() {
    HidePanels();
}

void frmPubMain::TextBox_MouseMove(const QWidget* box) {
    // The hovered box's tooltip becomes the status hint.
    StatusPanel(Panel(1)).Hint(box->toolTip());
}

} // namespace Tavrel
