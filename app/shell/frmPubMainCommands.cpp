// The main window's command handlers. Those that later steps fill in are empty here, so every
// menu item, button and toolbar entry already reaches its handler.
#include "app/shell/frmPubMain.h"

#include "app/Version.h"
#include "app/sending/frmPubProgress.h"
#include "app/shell/ClickRelay.h"
#include "app/shell/ContactsProgram.h"
#include "app/shell/HelpAddresses.h"
#include "app/shell/HoverHints.h"
#include "app/shell/MenuHelp.h"
#include "app/shell/NetworkDownloader.h"
#include "app/shell/TrayMenu.h"
#include "app/shell/UpdateChecker.h"
#include "app/shell/frmPubAbout.h"
#include "foundation/ControlName.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/InputPrompts.h"
#include "mailcore/data/Tips.h"
#include "mailcore/data/UserSettings.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <iterator>

namespace Tavrel {

namespace {

// The commands that open a dialog, by menu item and by toolbar caption.
constexpr std::pair<const char*, Dialog> DialogItems[] = {{"menfo", Dialog::Templates},
                                                          {"menfc", Dialog::Schedule},
                                                          {"menfe", Dialog::Export},
                                                          {"menfi", Dialog::Import},
                                                          {"mentsf", Dialog::SelectRecipients},
                                                          {"mentf", Dialog::SaveRecipients},
                                                          {"mentt", Dialog::Templates},
                                                          {"mentm", Dialog::Macros},
                                                          {"menti", Dialog::PromptManager},
                                                          {"mento", Dialog::Options}};

// The commands that open, replace, send or insert into the message: each waits for the one
// before it that still waits for the page.
// Save, Send and Print take the message when given and wait their turn themselves.
constexpr const char* MessageCommands[] = {"menfn", "menfo", "menfc", "mentt",
                                           "menil", "menit", "menip", "menih"};
// The formatting bar's inserts: the hyperlink and the picture.
constexpr int InsertButtons[] = {22, 24};

// Each toolbar caption names the menu item it triggers. Both "Expand" and "Restore" reach menve.
// The "OBO" caption is not listed because tlb_ButtonClick handles it on its own.
// UpdateCommandStates also uses this table to give each button its menu item's enabled state.
constexpr std::pair<const char*, const char*> ToolBarCommands[] = {
    {"New", "menfn"},      {"Open", "menfo"},     {"Save", "menfa"},    {"Send", "menfs"},
    {"Schedule", "menfc"}, {"Undo", "meneu"},     {"Redo", "mener"},    {"Cut", "menet"},
    {"Copy", "menec"},     {"Paste", "menep"},    {"Delete", "mened"},  {"Find", "menef"},
    {"Expand", "menve"},   {"Restore", "menve"},  {"Options", "mento"}, {"Template", "mentt"},
    {"Macro", "mentm"},    {"Contacts", "menta"}, {"Help", "menhh"},    {"Flowchart", "menho"}};

// The text the progress window's count shows while no send runs.
constexpr auto IdleCount = "Sending emails...";
// The palette's swatches and colour names are the labels below this index.
constexpr int PaletteLabels = 32;

// An information box titled with the program's title, whose text is the tip stored under key.
void ShowInformation(const char* key) {
    Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Information,
                                   QLatin1String(AppTitle),
                                   Mailcore::Tips::GetTip(QLatin1String(key)));
}

// The named file in the tips folder: "menutips.dll" gives Tips::Folder() + "/menutips.dll".
QString LanguageFile(const char* name) {
    return Mailcore::Tips::Folder() + u'/' + QLatin1String(name);
}

} // namespace

// Wires every named menu item to its handler by name through Qt's meta-object system, then
// connects the buttons, panels, frames and pickers, and sets up the status-bar help. Run it after
// the menus, toolbar, controls and tray menu exist, because it dereferences all of them.
void frmPubMain::ConnectHandlers() {
    // Each named menu item runs the handler named after it: name_Click() or name_Click(Index).
    for (QAction* item : findChildren<QAction*>()) {
        const QByteArray name = item->objectName().toLatin1();
        // Unnamed actions, sub-menu holders, separators and the tray menu's own entries get no
        // handler here.
        if (name.isEmpty() || item->menu() || item->isSeparator() ||
            item->parent() == trayMenu_->ment())
            continue;
        // An item that carries the index property is looked up with an int argument: menissa with
        // Index 1 needs the slot "menissa_Click(int)", and is called with 1.
        const QVariant index = item->property(Fundal::ControlName::IndexProperty);
        const QByteArray slot = name + (index.isValid() ? "_Click(int)" : "_Click()");
        // An item with no matching slot stays unconnected, so invokeMethod never gets a name it
        // cannot find.
        if (metaObject()->indexOfSlot(slot.constData()) < 0)
            continue;
        const bool inTurn = std::find_if(std::begin(MessageCommands), std::end(MessageCommands),
                                         [&name](const char* command) {
                                             return name == command;
                                         }) != std::end(MessageCommands);
        // name, index and inTurn are captured by value, so the loop's variables may change
        // afterwards.
        connect(item, &QAction::triggered, this, [this, name, index, inTurn] {
            // The handler is called by name. This works only because the handlers are declared as
            // slots.
            const auto run = [this, name, index] {
                const QByteArray method = name + "_Click";
                if (index.isValid())
                    QMetaObject::invokeMethod(this, method.constData(), Q_ARG(int, index.toInt()));
                else
                    QMetaObject::invokeMethod(this, method.constData());
            };
            // Commands that are not message commands run at once, even while the body is being
            // read.
            if (!inTurn)
                return run();
            // A message command is queued through InTurn, so it waits behind any command still
            // waiting for the rich body's page, and the status line says it waits.
            InTurn(name == "menfs" ? CommandQueue::Kind::Send : CommandQueue::Kind::Edit, run);
        });
    }
    // A toolbar click is routed by the button's caption in tlb_ButtonClick, not by the action's
    // name.
    connect(toolBar_->Bar(), &QToolBar::actionTriggered, this, &frmPubMain::tlb_ButtonClick);
    // The three main buttons open the options, and sbtMain_Click picks the page from the index.
    for (int i = 0; i < 3; ++i)
        connect(controls_->sbtMain[i], &QPushButton::clicked, this,
                [this, i] { sbtMain_Click(i); });
    // The editor buttons' array has gaps, so each slot is checked. The hyperlink (22) and picture
    // (24) inserts change the body and so wait their turn like the menu items that run them.
    for (int i = 0; i < int(controls_->sbt.size()); ++i)
        if (controls_->sbt[i])
            connect(controls_->sbt[i], &QPushButton::clicked, this, [this, i] {
                if (std::find(std::begin(InsertButtons), std::end(InsertButtons), i) ==
                    std::end(InsertButtons))
                    return sbt_Click(i);
                InTurn(CommandQueue::Kind::Edit, [this, i] { sbt_Click(i); });
            });
    // Status panels 1 and 2 take clicks through a relay, because a label has no click signal of
    // its own.
    for (int number : {1, 2})
        new ClickRelay(Panel(number), [this, number] { stb_PanelClick(number); });
    new ClickRelay(toolBar_->Bar(), [this] { tlb_Click(); });
    for (int i = 0; i < int(controls_->fra.size()); ++i)
        if (controls_->fra[i])
            new ClickRelay(controls_->fra[i], [this, i] { fra_Click(i); });
    for (int i = 0; i < int(controls_->dtp.size()); ++i)
        new ClickRelay(controls_->dtp[i], [this, i] { dtp_Click(i); });
    // The network downloader is the default. SetDownloader can replace it before the update check
    // starts.
    downloader_ = std::make_unique<NetworkDownloader>();

    // Menu help and hover hints both write to status panel 1.
    const StatusPanel panel(Panel(1));
    menuHelp_ = new MenuHelp(panel, LanguageFile("menutips.dll"), this);
    menuHelp_->Watch(menuBar());
    hoverHints_ = new HoverHints(panel, this);
    using Rule = HoverHints::Rule;
    // The client area, toolbar, status bar and tab control show the Ready text under the pointer.
    // Pickers and buttons show their hint.
    for (QWidget* control :
         {client_, static_cast<QWidget*>(toolBar_->Bar()), static_cast<QWidget*>(statusBar()),
          static_cast<QWidget*>(controls_->sst)})
        hoverHints_->Watch(control, Rule::Ready);
    for (QFrame* frame : controls_->fra)
        if (frame)
            hoverHints_->Watch(frame, Rule::Ready);
    for (QWidget* picker : controls_->dtp)
        hoverHints_->Watch(picker, Rule::Hint);
    for (QPushButton* button : controls_->sbt)
        if (button)
            hoverHints_->Watch(button, Rule::Hint);
    // Labels below PaletteLabels are the palette's swatches and names and use the palette rule:
    // lbl[31] uses PaletteHint, lbl[32] uses Hint.
    for (int i = 0; i < int(controls_->lbl.size()); ++i)
        if (controls_->lbl[i])
            hoverHints_->Watch(controls_->lbl[i],
                               i < PaletteLabels ? Rule::PaletteHint : Rule::Hint);
}

// The count label is kept so stb_PanelClick can tell a running send from an idle one by its text.
void frmPubMain::SetProgressWindow(QWidget* progress, const QLabel* count) {
    progress_ = progress;
    if (auto* window = qobject_cast<frmPubProgress*>(progress))
        window->SetOwner(this);
    progressCount_ = count;
}

void frmPubMain::SetDownloader(std::unique_ptr<Downloader> downloader) {
    // The running check holds a reference to the current downloader, so it must go before the move
    // below destroys that downloader. The QPointer becomes null when the check is deleted, so a
    // later StartUpdateCheck is not refused.
    delete updateCheck_; // its answer would never come
    downloader_ = std::move(downloader);
}

// The order matters. Menu items get their dialog's state first and the contacts commands theirs
// next. Only then do the toolbar buttons copy the state of the menu item named in ToolBarCommands,
// so the "Contacts" button follows menta as ApplyContactsState left it.
void frmPubMain::UpdateCommandStates() {
    bool options = dialogs_.Available(Dialog::Options);
    for (const auto& [key, dialog] : DialogItems)
        menus_->Item(QLatin1String(key))->setEnabled(dialogs_.Available(dialog));
    // The main buttons all open the options, so they follow that one dialog.
    for (QPushButton* button : controls_->sbtMain)
        button->setEnabled(options);
    controls_->sbt[1]->setEnabled(dialogs_.Available(Dialog::SelectRecipients));
    ApplyContactsState();
    for (QAction* button : toolBar_->Bar()->actions())
        for (const auto& [caption, key] : ToolBarCommands)
            if (button->text() == QLatin1String(caption))
                button->setEnabled(menus_->Item(QLatin1String(key))->isEnabled());
}

// Without a contacts program its commands are disabled, and their tips say where to set one.
void frmPubMain::ApplyContactsState() {
    const bool available = ContactsProgram::Available();
    QAction* button = nullptr;
    // The toolbar's Contacts button is found by its caption.
    for (QAction* action : toolBar_->Bar()->actions())
        if (action->text() == QLatin1String("Contacts"))
            button = action;
    const QList<QAction*> items{menus_->Item(QStringLiteral("menta")),
                                menus_->Item(QStringLiteral("mentsk")), button};
    for (QAction* item : items)
        item->setEnabled(available);
    controls_->sbt[0]->setEnabled(available);
    if (available)
        return;
    // The tips are set only while no contacts program is found.
    const QString tip = ContactsProgram::MissingTip();
    for (QAction* item : items)
        item->setToolTip(tip);
    controls_->sbt[0]->setToolTip(tip);
    // QMenu hides its items' tooltips by default, so the Tools menu and its sub-menu are told to
    // show them.
    menus_->Menu(QStringLiteral("ment"))->setToolTipsVisible(true);
    menus_->Menu(QStringLiteral("ments"))->setToolTipsVisible(true);
}

void frmPubMain::tlb_ButtonClick(QAction* button) {
    const QString caption = button->text();
    // OBO only mirrors its check state onto menfb without triggering it. The send and the template
    // save read that item.
    if (caption == QStringLiteral("OBO")) {
        menus_->Item(QStringLiteral("menfb"))->setChecked(button->isChecked());
    } else {
        // Any other caption triggers its menu item, so the item's own connection runs, in turn
        // where it must. The loop stops at the first match. An unknown caption only hides the
        // panels.
        for (const auto& [text, key] : ToolBarCommands)
            if (caption == QLatin1String(text)) {
                menus_->Item(QLatin1String(key))->trigger();
                break;
            }
    }
    HidePanels();
}

void frmPubMain::tlb_Click() {
    HidePanels();
}

void frmPubMain::Form_Click() {
    HidePanels();
}

void frmPubMain::dtp_Click(int) {
    HidePanels();
}

void frmPubMain::fra_Click(int) {
    HidePanels();
}

// Silent unless a newer version is offered; taking it opens the download page and ends the
// program before anything else of the start runs.
void frmPubMain::AutoUpdateCheck() {
    // While a check already runs, StartUpdateCheck starts nothing and this callback is not kept.
    StartUpdateCheck(UpdateChecker::Mode::AtStartUp, [this](UpdateChecker::Result result) {
        // Any answer but Accepted lets the load go on to FinishLoad.
        if (result != UpdateChecker::Result::Accepted) {
            FinishLoad();
            return;
        }
        Q_EMIT OpenRequested(Mailcore::UserSettings::Value(QStringLiteral("DownloadPage")));
        // Loaded is emitted without FinishLoad. Ended() then tells the start-up to end the
        // program.
        ended_ = true;
        Q_EMIT Loaded();
    });
}

// The checker is parented to the window. It is deleted later, from its own Finished signal, and
// the pointer is cleared before then runs, so then may start another check.
void frmPubMain::StartUpdateCheck(UpdateChecker::Mode mode,
                                  std::function<void(UpdateChecker::Result)> then) {
    if (updateCheck_)
        return;
    updateCheck_ = new UpdateChecker(
        *downloader_, Mailcore::UserSettings::Value(QStringLiteral("UpdateBase")), {}, this);
    connect(updateCheck_, &UpdateChecker::Finished, this,
            [this, then = std::move(then)](UpdateChecker::Result result) {
                updateCheck_->deleteLater();
                updateCheck_ = nullptr;
                then(result);
            });
    updateCheck_->Start(mode);
}

// The three recipient boxes' texts go to the prompts file, in To, Cc, Bcc box order.
// upsReadPrompts reloads the list that psPrompts returns.
void frmPubMain::upsSavePrompts() {
    Mailcore::InputPrompts(Mailcore::DataFolders::Paths().psPromptsFile)
        .SavePrompts({RecipientText(0), RecipientText(1), RecipientText(2)});
}

void frmPubMain::upsReadPrompts() {
    prompts_ = Mailcore::InputPrompts(Mailcore::DataFolders::Paths().psPromptsFile).ReadPrompts();
}

// ConfirmSaveChanges returns true when the user cancels. The template name and the macros tag are
// cleared before the dialog, so a name still empty after it means there is nothing to load.
void frmPubMain::menfo_Click() {
    if (ConfirmSaveChanges())
        return;
    SetTempName({});
    SetMacrosTag({});
    dialogs_.Show(Dialog::Templates);
    if (tempName_.isEmpty())
        return;
    // A template that could not be read is not edited: a save would replace it with nothing.
    if (!LoadTemplate(tempName_)) {
        SetTempName({});
        SetTitle(NewMessageCaption());
        SetChanged(false);
        return;
    }
    // The title names the template being edited, in quotes. The message starts unchanged.
    SetTitle(QStringLiteral("Corvimo - Edit \"") + tempName_ + u'"');
    SetChanged(false);
}
// The schedule dialog opens only when the user did not cancel the save question.
void frmPubMain::menfc_Click() {
    if (!ConfirmSaveChanges())
        dialogs_.Show(Dialog::Schedule);
}
void frmPubMain::menfe_Click() {
    dialogs_.Show(Dialog::Export);
}

void frmPubMain::menfi_Click() {
    dialogs_.Show(Dialog::Import);
}

// The Insert menu's items run editor buttons by index: 2 to 5 and 21 are the attachment buttons,
// 22 is the hyperlink and 24 the picture.
void frmPubMain::meniaa_Click() {
    sbt_Click(2);
}

void frmPubMain::meniaf_Click() {
    sbt_Click(21);
}

void frmPubMain::meniao_Click() {
    sbt_Click(5);
}

void frmPubMain::meniar_Click() {
    sbt_Click(3);
}

void frmPubMain::meniac_Click() {
    sbt_Click(4);
}

void frmPubMain::menip_Click() {
    sbt_Click(24);
}

void frmPubMain::menih_Click() {
    sbt_Click(22);
}

// Indexes 16 and 17 are not cases of sbt_Click, so they reach FormatButton_Click.
void frmPubMain::menoi_Click() {
    sbt_Click(17);
}

void frmPubMain::menod_Click() {
    sbt_Click(16);
}

// The check mark toggles itself; the send and the template save read it.
void frmPubMain::mentr_Click() {}

void frmPubMain::mentsk_Click() {
    sbt_Click(0);
}

void frmPubMain::mentsf_Click() {
    dialogs_.Show(Dialog::SelectRecipients);
}

void frmPubMain::mentf_Click() {
    // The three boxes are joined before trimming, so boxes holding only spaces count as empty and
    // the NEED_RECIP tip is shown.
    if (QString(RecipientText(0) + RecipientText(1) + RecipientText(2)).trimmed().isEmpty()) {
        ShowInformation("NEED_RECIP");
        return;
    }
    dialogs_.Show(Dialog::SaveRecipients);
}

void frmPubMain::menta_Click() {
    ContactsProgram::Start();
}

// This month's log only: last month's is not this month's.
void frmPubMain::mentv_Click() {
    // The log's name is the current year and month as six digits, followed by ".log", inside the
    // logs folder.
    const QString log = Mailcore::DataFolders::Paths().psLogsPath + u'/' +
                        QDate::currentDate().toString(QStringLiteral("yyyyMM")) +
                        QStringLiteral(".log");
    if (!QFileInfo(log).isFile()) {
        ShowInformation("NO_LOG");
        return;
    }
    Q_EMIT OpenRequested(log);
}

void frmPubMain::mentl_Click() {
    Q_EMIT OpenRequested(Mailcore::DataFolders::Paths().psLogsPath);
}

// No address suggestions and no body-format question while the dialog fills the fields.
void frmPubMain::mentt_Click() {
    if (ConfirmSaveChanges())
        return;
    // mblnReady is set to true afterwards whatever it was before the dialog.
    mblnReady = false;
    SetMacrosTag(QStringLiteral("M"));
    dialogs_.Show(Dialog::Templates);
    mblnReady = true;
}

void frmPubMain::mentm_Click() {
    dialogs_.Show(Dialog::Macros);
}

void frmPubMain::menti_Click() {
    dialogs_.Show(Dialog::PromptManager);
    // The prompts are read again so psPrompts gives what the dialog may have changed.
    upsReadPrompts();
}

void frmPubMain::mento_Click() {
    dialogs_.Show(Dialog::Options);
}

void frmPubMain::menhh_Click() {
    Q_EMIT OpenRequested(HelpAddresses::Contents());
}

void frmPubMain::menho_Click() {
    Q_EMIT OpenRequested(HelpAddresses::Flowchart());
}

void frmPubMain::menhf_Click() {
    Q_EMIT OpenRequested(HelpAddresses::Faq());
}

void frmPubMain::menhw_Click() {
    Q_EMIT OpenRequested(HelpAddresses::ProductPage());
}

void frmPubMain::menhb_Click() {
    Q_EMIT OpenRequested(HelpAddresses::Blog());
}

void frmPubMain::menhr_Click() {
    Q_EMIT OpenRequested(HelpAddresses::BlogFeed());
}

void frmPubMain::menhc_Click() {
    Q_EMIT OpenRequested(HelpAddresses::SupportDraft());
}

// Taking the offer opens the download page and runs the ordinary exit.
void frmPubMain::menhl_Click() {
    // Unlike the start-up check, taking the offer here runs menfx_Click, the ordinary exit with
    // its save question.
    StartUpdateCheck(UpdateChecker::Mode::OnRequest, [this](UpdateChecker::Result result) {
        if (result != UpdateChecker::Result::Accepted)
            return;
        Q_EMIT OpenRequested(Mailcore::UserSettings::Value(QStringLiteral("DownloadPage")));
        menfx_Click();
    });
}

void frmPubMain::menht_Click() {
    Q_EMIT OpenRequested(HelpAddresses::TechnicalSupport());
}

void frmPubMain::menhe_Click() {
    Q_EMIT OpenRequested(HelpAddresses::Recommendation());
}

void frmPubMain::menha_Click() {
    // The About box is modal and lives on the stack. Its open requests are passed on, and its
    // support request runs menhc_Click.
    frmPubAbout about(LanguageFile("tips.dll"), this);
    connect(&about, &frmPubAbout::OpenRequested, this, &frmPubMain::OpenRequested);
    connect(&about, &frmPubAbout::SupportRequested, this, &frmPubMain::menhc_Click);
    about.exec();
}

// While a send runs a click on any panel brings its progress window to the front; panel 2 is
// the version and opens About.
void frmPubMain::stb_PanelClick(int Index) {
    // A send counts as running when the count label no longer shows IdleCount. Hiding and then
    // showing the window brings it to the front.
    if (progress_ && progressCount_ && progressCount_->text() != QLatin1String(IdleCount)) {
        progress_->hide();
        progress_->show();
    }
    if (Index == 2)
        menha_Click();
}

// The account button opens the options on the accounts page, the sender and reply buttons on
// the custom senders.
void frmPubMain::sbtMain_Click(int Index) {
    // Index 0 opens the options on page 1, and any other index opens them on page 2.
    dialogs_.Show(Dialog::Options, Index == 0 ? 1 : 2);
}

// The editor's buttons; menu items of Tools, Insert and Format run them by index too.
void frmPubMain::sbt_Click(int Index) {
    // The attachment buttons return without HidePanels, and so does a formatting button whose
    // handler did its own end step. Case 12 saves the recipients through mentf_Click, and case 13
    // runs menel_Click.
    switch (Index) {
    case 0:
        ContactsProgram::AskAndStart();
        break;
    case 1:
        dialogs_.Show(Dialog::SelectRecipients);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 21:
        AttachmentButton_Click(Index);
        return;
    case 12:
        mentf_Click();
        break;
    case 13:
        menel_Click();
        break;
    default:
        if (FormatButton_Click(Index))
            return;
        break;
    }
    HidePanels();
}

} // namespace Tavrel
