// The main window's message: new, save, load, one by one and print, and the handlers of the
// account, sender, reply and date choices.
#include "app/shell/frmPubMain.h"

#include "app/FontFamilies.h"
#include "app/Version.h"
#include "app/editor/AttachmentList.h"
#include "app/editor/DefaultSignature.h"
#include "app/editor/MessagePrinter.h"
#include "app/editor/MessageView.h"
#include "app/editor/PlainTextHtml.h"
#include "app/editor/RichBodyChanges.h"
#include "app/editor/RichBodyViews.h"
#include "app/editor/SenderChoices.h"
#include "app/editor/TemplateSave.h"
#include "app/sending/DroppedSends.h"
#include "app/settings/MessageKeys.h"
#include "app/settings/frmPubOptions.h"
#include "app/shell/ClickRelay.h"
#include "app/shell/HoverHints.h"
#include "app/shell/WindowMessage.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SpaceTrim.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/CharsetList.h"
#include "mailcore/services/TemplateReader.h"
#include "mailcore/widgets/CharsetListApplier.h"
#include "mailcore/widgets/MacroMenu.h"
#include "mailcore/widgets/RecordListLoader.h"
#include "mailcore/widgets/SignatureListApplier.h"
#include "platform/ui/MessageBoxSeam.h"

#include "unitext/UniText.h"
#include <QKeyEvent>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFont>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>

namespace Tavrel {

namespace {

// menfn_Click sets this caption, and NewMessageCaption returns it.
const QString NewCaption = QStringLiteral("Corvimo - New Message");

// Example: name Weekly gives a caption ending in Edit "Weekly", with the quotes.
QString EditCaption(const QString& name) {
    return QStringLiteral("Corvimo - Edit \"") + name + u'"';
}

void SelectText(QComboBox* box, const QString& text) {
    // The match is exact and case-sensitive. No match leaves the current selection unchanged.
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        box->setCurrentIndex(at);
}

// An account deleted since the message was saved stays listed, marked as missing, so that a
// save keeps it and a send names it. Only the last opened message's such entry is kept.
void SelectAccount(QComboBox* box, const QString& account) {
    // MissingRole flags only the entries this function adds. Removal runs backwards so the indices
    // still to visit stay valid.
    constexpr int MissingRole = Qt::UserRole + 1;
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemData(i, MissingRole).toBool())
            box->removeItem(i);
    int at = box->findText(account, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An empty account with no match leaves at as -1, and setCurrentIndex(-1) clears the
    // selection.
    if (at < 0 && !account.isEmpty()) {
        // The added entry gets a warning icon and the tooltip "name (missing)".
        box->addItem(box->style()->standardIcon(QStyle::SP_MessageBoxWarning), account);
        at = box->count() - 1;
        box->setItemData(at, true, MissingRole);
        box->setItemData(at, QString(account + QStringLiteral(" (missing)")), Qt::ToolTipRole);
    }
    box->setCurrentIndex(at);
}

} // namespace

QAction* frmPubMain::OneByOneButton() const {
    // The button is found by its text "OBO". When none has it, the result is nullptr.
    for (QAction* button : toolBar_->Bar()->actions())
        if (button->text() == u"OBO")
            return button;
    return nullptr;
}

MessageView frmPubMain::Message() {
    // The message is taken at once, with views_->Now(), outside the command queue. WithMessage
    // takes it without Now and reads a rich body through ReadRichBody.
    return WindowMessage::Take(*controls_, *menus_, views_->SourceText(), views_->Now());
}

// The message as it stands when the command is given: what is typed, opened or switched after
// it, while it waits its turn, is not in it. A switch to plain under way has the body still to
// come, so the command takes the message in its turn, when the switch is done.
void frmPubMain::WithMessage(CommandQueue::Kind kind,
                             std::function<void(const MessageView& message)> use) {
    // A refused Send ends here, before anything is taken.
    if (SendRefused(kind))
        return;
    // While the switch to plain is held and this call is not itself running in turn, the whole
    // call is queued again. When it runs, InTurnNow is true, so it does not queue itself a second
    // time.
    if (plainSwitch_ && commands_->Holds(*plainSwitch_) && !commands_->InTurnNow())
        return InTurn(kind, [this, kind, use] { WithMessage(kind, use); });
    // The fields are taken now, so later typing does not reach this command.
    const MessageView taken = WindowMessage::Take(*controls_, *menus_, views_->SourceText());
    // A plain message is already whole, but it still goes through InTurn so it runs after the
    // commands queued before it.
    if (taken.Plain())
        return InTurn(kind, [taken, use] { use(taken); });
    // For a rich body, the body read later is merged into the taken fields by WithBody. An empty
    // body result is passed on as empty.
    ReadRichBody([taken, use = std::move(use)](
                     const std::optional<RichBodyViews::Body>& body) { use(taken.WithBody(body)); },
                 kind, SendName(kind));
}

// A busy page delays the command that needs the body; the status line says so while it waits.
quint64 frmPubMain::ReadRichBody(RichBodyViews::BodyRead use, CommandQueue::Kind kind,
                                 const QString& what) {
    // The busy text shows when the editor is busy, or when other commands are queued and this call
    // is not running in turn.
    if (editor_->Busy() || !(commands_->Idle() || commands_->InTurnNow()))
        TellEditorBusy();
    // Hold reserves the command's place in the queue. Its id ties together bodyReads_, Answer and
    // the caller.
    const quint64 command = commands_->Hold(kind, what);
    // An editor that has fallen silent gives no body: the command is told so and the queue
    // goes on.
    bodyReads_->Begin(command,
                      [this, command, use] { commands_->Answer(command, [use] { use({}); }); });
    views_->Read(
        [this, command, use = std::move(use)](const std::optional<RichBodyViews::Body>& body) {
            // The body is answered from here only when bodyReads_->End returns true for this id.
            if (bodyReads_->End(command))
                commands_->Answer(command, [use, body] { use(body); });
        },
        true);
    // The id lets a caller check Holds(id), as SwitchToPlain does to keep plainSwitch_.
    return command;
}

// A second Send while one waits for the page would mail the message twice: it is refused.
void frmPubMain::InTurn(CommandQueue::Kind kind, std::function<void()> command) {
    // Inside a running command, a nested command runs at once, without queueing and without the
    // Send check.
    if (commands_->InTurnNow())
        return command();
    if (SendRefused(kind))
        return;
    // A false result from Run shows the busy text.
    if (!commands_->Run(kind, std::move(command), SendName(kind)))
        TellEditorBusy();
}

bool frmPubMain::SendRefused(CommandQueue::Kind kind) {
    // Only a Send given outside a running command, while a Send is already owed, is refused.
    if (kind != CommandQueue::Kind::Send || commands_->InTurnNow() || !commands_->SendOwed())
        return false;
    StatusPanel(Panel(1)).Show(QStringLiteral(
        "A Send already waits for the editor: this one was not given, so the message goes "
        "out once."));
    return true;
}

QString frmPubMain::SendName(CommandQueue::Kind kind) const {
    // Only a Send gets a name, described from the subject and the To line.
    if (kind != CommandQueue::Kind::Send)
        return {};
    return DroppedSends::Describe(controls_->utbSubject->Text(), controls_->txt[0]->text());
}

namespace {

// One shared text, so TellEditorFree can recognise it and clear only this message.
const QString EditorBusyText =
    QStringLiteral("The editor is busy: the command follows when it is done.");

} // namespace

void frmPubMain::TellEditorBusy() {
    StatusPanel(Panel(1)).Show(EditorBusyText);
}

void frmPubMain::TellEditorFree() {
    // The trimmed text is compared, and any other status text is left in place.
    if (Panel(1)->text().trimmed() == EditorBusyText)
        StatusPanel(Panel(1)).Ready();
}

void frmPubMain::TellNoBody(const QString& consequence) {
    // A gone editor gets the EDITOR_GONE tip followed by the consequence. Otherwise the text comes
    // from NoAnswerText.
    Platform::MessageBoxSeam::Show(
        Platform::MessageBoxSeam::Style::Exclamation, QLatin1String(AppTitle),
        editor_->Gone() ? Mailcore::Tips::GetTip(QStringLiteral("EDITOR_GONE")) + u' ' + consequence
                        : MessageView::NoAnswerText(consequence));
}

void frmPubMain::TellPasteUnread() {
    Platform::MessageBoxSeam::Show(
        Platform::MessageBoxSeam::Style::Exclamation, QLatin1String(AppTitle),
        QStringLiteral("The text on the clipboard could not be read: the program that copied it "
                       "did not hand it over in time. Nothing was pasted; please paste again."));
}

void frmPubMain::TellCopyFailed() {
    Platform::MessageBoxSeam::Show(
        Platform::MessageBoxSeam::Style::Exclamation, QLatin1String(AppTitle),
        QStringLiteral("The editor did not hand the selection over: nothing was copied or cut, "
                       "and the clipboard holds what it held before. Please try again."));
}

void frmPubMain::TellDropRefused(const QStringList& files) {
    Platform::MessageBoxSeam::Show(
        Platform::MessageBoxSeam::Style::Exclamation, QLatin1String(AppTitle),
        QStringLiteral("Only pictures (PNG, JPEG, GIF, BMP, WebP or icons) can be dropped into "
                       "the message. Not inserted:\n\n") +
            files.join(u'\n'));
}

void frmPubMain::TellEditorRenewed(int secondsLost) {
    const auto tip = [](const char* key) {
        return Mailcore::Tips::GetTip(QLatin1String(key));
    };
    // With zero seconds lost, only the EDITOR_RENEWED tip is shown. Example: 12 seconds give tip
    // A, " 12 ", then tip B.
    TellRenewal(secondsLost == 0 ? tip("EDITOR_RENEWED")
                                 : tip("EDITOR_RENEWED_A") + u' ' + QString::number(secondsLost) +
                                       u' ' + tip("EDITOR_RENEWED_B"));
}

void frmPubMain::TellEditorRenewedEmpty() {
    TellRenewal(Mailcore::Tips::GetTip(QStringLiteral("EDITOR_RENEWED_EMPTY")));
}

// The user may be typing on as the box comes up: the keys go to the body, not to the box.
void frmPubMain::TellRenewal(const QString& text) {
    // Each key pressed while the box is open is cloned into typed. After the box closes, typed is
    // moved to the editor, which takes ownership.
    std::vector<std::unique_ptr<QEvent>> typed;
    Platform::MessageBoxSeam::Show(
        Platform::MessageBoxSeam::Style::Exclamation, QLatin1String(AppTitle), text,
        [&typed](const QKeyEvent& key) { typed.emplace_back(key.clone()); });
    editor_->Resume(std::move(typed));
}

void frmPubMain::TellNoAnswer(const QString& consequence) {
    StatusPanel(Panel(1)).Show(MessageView::NoAnswerText(consequence));
}

void frmPubMain::ConnectMessageHandlers() {
    MainControls& c = *controls_;
    // Only the sender and reply boxes (0 and 1) report typed text as a change.
    for (int i : {0, 1})
        connect(c.cbb[i], &QComboBox::editTextChanged, this, [this, i] { cbb_Change(i); });
    for (int i = 0; i < int(c.cbb.size()); ++i)
        connect(c.cbb[i], &QComboBox::currentIndexChanged, this, [this, i](int at) {
            if (at >= 0)
                cbb_Click(i);
        });
    // Options 0 to 5 call opt_Click only when turned on. The body switch options 8 and 9 are
    // connected in ConnectRichBody.
    for (int i = 0; i <= 5; ++i)
        connect(c.opt[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                opt_Click(i);
        });
    for (QRadioButton* option : c.opt) {
        // A null slot in opt is skipped.
        if (!option)
            continue;
        hoverHints_->Watch(option, HoverHints::Rule::Hint);
        new ClickRelay(option, [this] { HidePanels(); });
    }
    // This is an application-wide signal. Focus on a child of combo 0 or 1, such as its line edit,
    // counts as focus on the combo.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (int i : {0, 1})
            if (now && (now == controls_->cbb[i] || controls_->cbb[i]->isAncestorOf(now)))
                cbb_GotFocus(i);
    });
}

void frmPubMain::cbb_Change(int) {
    // This follows the same pblnClose rule as MarkChanged.
    if (!frmPubOptions::pblnClose)
        SetChanged(true);
}

// The encoding box and the font lists (2, 4, 5) are the rich body's: EncodingBox_Click and
// FontList_Click.
void frmPubMain::cbb_Click(int Index) {
    HidePanels();
    // Apart from closing the panels, only the account box (6) does anything here.
    if (Index != 6)
        return;
    MainControls& c = *controls_;
    const QString line = Mailcore::AccountLookup::GetSMTPAccount(c.cbb[6]->currentText());
    // The account's line is kept in the Tag property, where opt_Click reads it later.
    c.cbb[6]->setProperty("Tag", line);
    const QString actual = SenderChoices::ActualText(line);
    if (actual.isEmpty())
        return;
    // Only the boxes whose "actual" option is ticked follow the account: opt[0] drives the sender
    // box and opt[2] the reply box.
    if (c.opt[0]->isChecked())
        c.cbb[0]->setEditText(actual);
    if (c.opt[2]->isChecked())
        c.cbb[1]->setEditText(actual);
}

void frmPubMain::cbb_GotFocus(int Index) {
    if (Index == 0 || Index == 1)
        mblnRichFocused = false;
}

void frmPubMain::opt_Click(int Index) {
    MainControls& c = *controls_;
    const QString actual = SenderChoices::ActualText(c.cbb[6]->property("Tag").toString());
    switch (Index) {
    case 0:
    case 2: {
        // Index / 2 maps options 0 and 1 to cbb[0], and options 2 and 3 to cbb[1].
        QComboBox* box = c.cbb[Index / 2];
        box->setEnabled(false);
        // The disabled box keeps its text when the account gives no actual text.
        if (!actual.isEmpty())
            box->setEditText(actual);
        break;
    }
    case 1:
    case 3: {
        QComboBox* box = c.cbb[Index / 2];
        box->setEnabled(true);
        box->setFocus();
        // The custom text is built from the default sender, the box's first item and the account's
        // actual text.
        const auto& sender = *Mailcore::Options::Shared().pDefaultSender;
        box->setEditText(SenderChoices::CustomText(sender.DispName(), sender.EmailAddr(),
                                                   box->itemText(0), actual));
        break;
    }
    case 4:
        // Option 4 disables both pickers. Option 5 enables them and sets them to the current date
        // and time.
        c.dtp[0]->setEnabled(false);
        c.dtp[1]->setEnabled(false);
        break;
    case 5: {
        const QDateTime now = QDateTime::currentDateTime();
        c.dtp[0]->setEnabled(true);
        c.dtp[1]->setEnabled(true);
        // These casts rely on dtp[0] being a QDateEdit and dtp[1] a QTimeEdit.
        static_cast<QDateEdit*>(c.dtp[0])->setDate(now.date());
        static_cast<QTimeEdit*>(c.dtp[1])->setTime(now.time());
        break;
    }
    default:
        break;
    }
}

void frmPubMain::SelectDefaultFont() {
    const auto& other = Mailcore::Options::Shared().psOtherOpt;
    MainControls& c = *controls_;
    // psOtherOpt[1] holds the font and psOtherOpt[2] the size. Empty values fall back to Courier
    // New and 10.
    const QString font = other[1].isEmpty() ? QStringLiteral("Courier New") : other[1];
    // A font this system lacks takes the face the system shows in its place, when listed.
    SelectText(c.cbb[4], c.cbb[4]->findText(font) >= 0
                             ? font
                             : FontFamilies::Family(QFontInfo(QFont(font)).family()));
    SelectText(c.cbb[5], other[2].isEmpty() ? QStringLiteral("10") : other[2]);
    // The plain body takes the same font. toFloat of text that is not a number gives 0.
    c.utbContent->FontName(c.cbb[4]->currentText());
    c.utbContent->FontSize(c.cbb[5]->currentText().toFloat());
}

void frmPubMain::ResetMessageOptions() {
    // Plain is ticked in the menu, priority is set to index 1, and receipt and one-by-one are
    // cleared. OneByOneButton is dereferenced without a check.
    menus_->Item(QStringLiteral("menop"))->setChecked(true);
    menosh_Click(1);
    menus_->Item(QStringLiteral("mentr"))->setChecked(false);
    menus_->Item(QStringLiteral("menfb"))->setChecked(false);
    OneByOneButton()->setChecked(false);
}

void frmPubMain::LoadMessageLists() {
    MainControls& c = *controls_;
    // The character-set list fills cbb[2], cbb[3] and the encoding menu after its placeholder.
    Mailcore::CharsetListApplier::LoadCharsetList(c.cbb[2], c.cbb[3],
                                                  menus_->Menu(QStringLiteral("menoe")),
                                                  menus_->Item(QStringLiteral("menoesa(0)")));
    Mailcore::RecordListLoader::LoadSenderList(0, nullptr, c.cbb[0], c.cbb[1]);
    Mailcore::RecordListLoader::LoadSMTPAccountList(nullptr, c.cbb[6]);
}

// The sub-menus hand each choice on (ConnectEditHandlers), so a reload connects nothing.
void frmPubMain::LoadInsertMenus() {
    Mailcore::SignatureListApplier::LoadSignatureList(
        nullptr, menus_->Menu(QStringLiteral("menis")), menus_->Item(QStringLiteral("menissa(0)")),
        {});
    RebuildMacroMenu();
}

void frmPubMain::RebuildMacroMenu() {
    // The macro sub-menu is rebuilt after its placeholder.
    Mailcore::MacroMenu::LoadMacroMenu(menim(), menus_->Item(QStringLiteral("menimsa(0)")));
}

void frmPubMain::ReloadOptionLists() {
    LoadMessageLists();
    LoadInsertMenus();
}

void frmPubMain::InitNewMessage() {
    MainControls& c = *controls_;
    // Font families are added on every call. Sizes are added only to an empty list.
    c.cbb[4]->addItems(FontFamilies::Installed());
    if (c.cbb[5]->count() == 0)
        c.cbb[5]->addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                            QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("24"),
                            QStringLiteral("36")});
    SelectDefaultFont();
    ResetMessageOptions();
    LoadMessageLists();
    EnableRichMenus(false);
    LoadInsertMenus();
    // startUp is true here, so the signature goes into the plain body even when the default format
    // is rich.
    AddDefaultSignature(true);
    ApplyDefaultFont();
    // mblnReady is still false, so the switch that this check triggers asks nothing, and
    // SwitchLater queues nothing.
    const bool rich = Mailcore::Options::Shared().psOtherOpt[4] == u"Rich";
    (rich ? c.opt[8] : c.opt[9])->setChecked(true);
    mblnReady = true;
}

void frmPubMain::AddDefaultSignature(bool startUp) {
    const auto& options = Mailcore::Options::Shared();
    const auto& paths = Mailcore::DataFolders::Paths();
    const auto signature = DefaultSignature::Find(options.psSignOpt[1], options.psSignOpt[0],
                                                  paths.psSignsPath, paths.psSignsFile);
    if (!signature)
        return;
    MainControls& c = *controls_;
    // The plain body and a plain start take the text a reader sees of an HTML signature.
    if (startUp || c.opt[9]->isChecked()) {
        if (!signature->Html)
            return ShowSignature(signature->Body);
        editor_->ReadText(signature->Body, [this](const std::optional<QString>& text) {
            if (text)
                ShowSignature(*text);
        });
    } else if (!signature->Body.isEmpty()) {
        ShowRichSignature(signature->Body, signature->Html);
    }
}

// As after the switch to rich: typing starts on a line of its own, and an empty line stands
// between it and the signature.
void frmPubMain::ShowRichSignature(const QString& body, bool html) {
    if (html) {
        // An HTML signature replaces the whole document. Two line breaks then go in at the start,
        // above it.
        editor_->SetDocumentHtml(body);
        editor_->CaretToStart();
        editor_->InsertText(QStringLiteral("\n\n"));
    } else {
        editor_->Focus();
        editor_->InsertHtml(PlainTextHtml::FromText(DefaultSignature::BelowTyping(body)));
    }
    editor_->CaretToStart();
}

// Typing starts on a line of its own above the signature, never on its "-- " line.
void frmPubMain::ShowSignature(const QString& text) {
    controls_->utbContent->Text(DefaultSignature::BelowTyping(text));
    // The box's own text is kept, so SwitchToRich can tell a body that holds only the untouched
    // signature.
    signatureShown_ = controls_->utbContent->Text();
}

void frmPubMain::menfn_Click() {
    // A true answer ends New before anything changes.
    if (ConfirmSaveChanges())
        return;
    MainControls& c = *controls_;
    // mblnReady is false, so the format switch below asks nothing and runs at once.
    mblnReady = false;
    ++messageNumber_;
    ResetMessageOptions();
    setWindowTitle(NewCaption);
    QStringList entries;
    for (int i = 0; i < c.cbb[3]->count(); ++i)
        entries << c.cbb[3]->itemText(i);
    // The entries are joined with " || " for CharsetList, and the caption for psOtherOpt[3] is
    // looked up.
    const QString caption = Mailcore::CharsetList(entries.join(QStringLiteral(" || ")))
                                .GetCharsetName(Mailcore::Options::Shared().psOtherOpt[3])
                                .Caption;
    for (QAction* item : menus_->Menu(QStringLiteral("menoe"))->actions())
        if (item->text() == caption)
            item->setChecked(true);
    SelectText(c.cbb[2], caption);
    const QString account = Mailcore::Options::Shared().psSMTPOpt[0];
    if (!account.isEmpty())
        SelectText(c.cbb[6], account.split(u'\t').value(7));
    // A new message uses the actual sender, the actual reply address and the actual date.
    c.opt[0]->setChecked(true);
    c.opt[2]->setChecked(true);
    c.opt[4]->setChecked(true);
    // The body switch runs also when the format stays, so the body is made afresh.
    const bool rich = Mailcore::Options::Shared().psOtherOpt[4] == u"Rich";
    QRadioButton* format = rich ? c.opt[8] : c.opt[9];
    // setChecked runs the switch through the toggled handler. An option that is already ticked
    // would not toggle, so the switch is called directly.
    if (!format->isChecked())
        format->setChecked(true);
    else if (rich)
        SwitchToRich();
    else
        SwitchToPlain();
    SelectDefaultFont();
    if (editor_->Made()) // a new editor has no tag yet
        Editor().Tag({});
    for (QLineEdit* box : c.txt)
        box->clear();
    c.lsv0->clear();
    c.utbContent->Text({});
    c.utbSubject->Text({});
    views_->Load({});
    AddDefaultSignature(false);
    // mblnReady is set before ApplyDefaultFont. changed_ is cleared last, so the edits made above
    // do not count.
    mblnReady = true;
    ApplyDefaultFont();
    changed_ = false;
}

bool frmPubMain::SaveTemplate() {
    // The message, title, change count and message number are all taken now, without the queue.
    return SaveTemplate(Message(), windowTitle(), changes_, messageNumber_);
}

bool frmPubMain::SaveTemplate(const MessageView& message, const QString& title, quint64 changes,
                              quint64 number) {
    // There is no template data when the body could not be had.
    const std::optional<Mailcore::TemplateData> data = message.Template();
    if (!data) {
        TellNoBody(QStringLiteral("the template was not saved."));
        return false;
    }
    const auto name = TemplateSave(Mailcore::DataFolders::Paths().psTemplatesPath)
                          .Run(*data, message.NothingToSave(), title);
    // An empty name means nothing was saved.
    if (!name)
        return false;
    upsSavePrompts();
    upsReadPrompts();
    // A message opened or begun while the save waited its turn keeps its own caption.
    if (messageNumber_ != number)
        return true;
    setWindowTitle(EditCaption(*name));
    // What was typed while the body was read is not in the template.
    if (changes_ == changes)
        changed_ = false;
    return true;
}

QString frmPubMain::NewMessageCaption() {
    return NewCaption;
}

bool frmPubMain::LoadTemplate(const QString& name) {
    // Filling the fields from code asks nothing, also when a dialog previews templates.
    const QScopedValueRollback notReady(mblnReady, false);
    ++messageNumber_;
    MainControls& c = *controls_;
    for (QLineEdit* box : c.txt)
        box->clear();
    c.utbSubject->Text({});
    c.utbContent->Text({});
    signatureShown_.clear();
    views_->Load({});
    const Mailcore::TemplateReader reader(Mailcore::DataFolders::Paths().psTemplatesPath);
    QString unreadable;
    const auto data = reader.Read(name, &unreadable);
    // An unreadable part is reported and loading goes on.
    if (!unreadable.isEmpty())
        Platform::MessageBoxSeam::Show(
            MessageKeys::Style::Exclamation, QString::fromLatin1(MessageKeys::Title),
            unreadable + u'\n' + Mailcore::Tips::GetTip(u"TEMP_UNREAD"_qs));
    // A missing template returns false with the fields already cleared.
    if (!data.Exists)
        return false;
    if (data.ContentMissing)
        MessageKeys::ShowAbout(MessageKeys::Style::Exclamation, reader.ContentFile(name),
                               u"TEMP_NO_CONTENT"_qs);
    SelectAccount(c.cbb[6], data.Account);
    (data.ActualSender ? c.opt[0] : c.opt[1])->setChecked(true);
    c.cbb[0]->setEditText(data.Sender);
    (data.ActualReply ? c.opt[2] : c.opt[3])->setChecked(true);
    c.cbb[1]->setEditText(data.ReplyReceiver);
    c.txt[0]->setText(data.To);
    c.txt[1]->setText(data.CC);
    c.txt[2]->setText(data.BCC);
    c.utbSubject->Text(data.Subject);
    AttachmentList(c.lsv0).Load(data.AttachmentPaths);
    (data.ActualDate ? c.opt[4] : c.opt[5])->setChecked(true);
    if (!data.ActualDate) {
        if (data.DateValue.isValid())
            static_cast<QDateEdit*>(c.dtp[0])->setDate(data.DateValue);
        if (data.TimeValue.isValid())
            static_cast<QTimeEdit*>(c.dtp[1])->setTime(data.TimeValue);
    }
    (data.PlainText ? c.opt[9] : c.opt[8])->setChecked(true);
    // Each entry of cbb[3] is made current in turn. The text before " | " is compared with the
    // encoding, and the text after it is selected in cbb[2]. With no match, cbb[3] is left on its
    // last item.
    for (int i = 0; i < c.cbb[3]->count(); ++i) {
        c.cbb[3]->setCurrentIndex(i);
        const QString entry = c.cbb[3]->itemText(i);
        if (entry.section(QStringLiteral(" | "), 0, 0) == data.Encoding) {
            SelectText(c.cbb[2], entry.section(QStringLiteral(" | "), 1));
            break;
        }
    }
    // The priority value is used directly as the menosh index.
    menosh_Click(int(data.MsgPriority));
    menus_->Item(QStringLiteral("menfb"))->setChecked(data.OneByOne);
    OneByOneButton()->setChecked(data.OneByOne);
    menus_->Item(QStringLiteral("mentr"))->setChecked(data.Receipt);
    // Both copies of a rich body, whichever view shows.
    if (c.opt[9]->isChecked())
        c.utbContent->Text(data.Content);
    else
        views_->Load(data.Content);
    return true;
}

void frmPubMain::menfa_Click() {
    // Title, change count and message number are captured at the click, so a save that runs later
    // compares against them.
    WithMessage(CommandQueue::Kind::Edit,
                [this, title = windowTitle(), changes = changes_, number = messageNumber_](
                    const MessageView& message) { SaveTemplate(message, title, changes, number); });
}

void frmPubMain::menfb_Click() {
    QAction* item = menus_->Item(QStringLiteral("menfb"));
    OneByOneButton()->setChecked(item->isChecked());
}

void frmPubMain::menfp_Click() {
    WithMessage(CommandQueue::Kind::Edit, [this](const MessageView& message) { Print(message); });
}

void frmPubMain::Print(const MessageView& message) {
    // A message with no body text prints nothing.
    const std::optional<QString> text = message.BodyText();
    if (!text) {
        TellNoAnswer(QStringLiteral("nothing was printed."));
        return;
    }
    // A body of only blank characters shows NO_PRINT.
    if (Mailcore::SpaceTrim::IsBlank(*text)) {
        MessageKeys::Show(MessageKeys::Style::Information, QStringLiteral("NO_PRINT"));
        return;
    }
    if (message.Plain()) {
        if (!MessagePrinter::PrintPlain(*text))
            MessageKeys::Show(MessageKeys::Style::Information, QStringLiteral("NO_PRINTER"));
        return;
    }
    // The views bring the editor up to date before the rich print reads it.
    richChanges_->AsProgram([this] { views_->EditorUpToDate(); });
    MessagePrinter::PrintRich(*editor_, this);
}

} // namespace Tavrel
