// The main window's command handlers. Those that later steps fill in are empty here, so every
// menu item, button and toolbar entry already reaches its handler.
#include "app/shell/frmPubMain.h"

#include "app/shell/TrayMenu.h"
#include "foundation/ControlName.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/InputPrompts.h"

#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QToolBar>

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

constexpr std::pair<const char*, const char*> ToolBarCommands[] = {
    {"New", "menfn"},      {"Open", "menfo"},     {"Save", "menfa"},     {"Send", "menfs"},
    {"Schedule", "menfc"}, {"Undo", "meneu"},     {"Redo", "mener"},     {"Cut", "menet"},
    {"Copy", "menec"},     {"Paste", "menep"},    {"Delete", "mened"},   {"Find", "menef"},
    {"Expand", "menve"},   {"Restore", "menve"},  {"Options", "mento"},  {"Template", "mentt"},
    {"Macro", "mentm"},    {"Contacts", "menta"}, {"Flowchart", "menho"}};

} // namespace

void frmPubMain::ConnectHandlers() {
    // Each named menu item runs the handler named after it: name_Click() or name_Click(Index).
    for (QAction* item : findChildren<QAction*>()) {
        const QByteArray name = item->objectName().toLatin1();
        if (name.isEmpty() || item->menu() || item->isSeparator() ||
            item->parent() == trayMenu_->ment())
            continue;
        const QVariant index = item->property(Fundal::ControlName::IndexProperty);
        const QByteArray slot = name + (index.isValid() ? "_Click(int)" : "_Click()");
        if (metaObject()->indexOfSlot(slot.constData()) < 0)
            continue;
        connect(item, &QAction::triggered, this, [this, name, index] {
            const QByteArray method = name + "_Click";
            if (index.isValid())
                QMetaObject::invokeMethod(this, method.constData(), Q_ARG(int, index.toInt()));
            else
                QMetaObject::invokeMethod(this, method.constData());
        });
    }
    connect(toolBar_->Bar(), &QToolBar::actionTriggered, this, &frmPubMain::tlb_ButtonClick);
    for (int i = 0; i < 3; ++i)
        connect(controls_->sbtMain[i], &QPushButton::clicked, this,
                [this, i] { sbtMain_Click(i); });
    for (int i = 0; i < int(controls_->sbt.size()); ++i)
        if (controls_->sbt[i])
            connect(controls_->sbt[i], &QPushButton::clicked, this, [this, i] { sbt_Click(i); });
}

void frmPubMain::UpdateCommandStates() {
    bool options = dialogs_.Available(Dialog::Options);
    for (const auto& [key, dialog] : DialogItems)
        menus_->Item(QLatin1String(key))->setEnabled(dialogs_.Available(dialog));
    for (QPushButton* button : controls_->sbtMain)
        button->setEnabled(options);
    controls_->sbt[1]->setEnabled(dialogs_.Available(Dialog::SelectRecipients));
    for (QAction* button : toolBar_->Bar()->actions())
        for (const auto& [caption, key] : ToolBarCommands)
            if (button->text() == QLatin1String(caption))
                button->setEnabled(menus_->Item(QLatin1String(key))->isEnabled());
}

void frmPubMain::tlb_ButtonClick(QAction* button) {
    const QString caption = button->text();
    if (caption == QStringLiteral("OBO")) {
        menus_->Item(QStringLiteral("menfb"))->setChecked(button->isChecked());
    } else {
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

bool frmPubMain::AutoUpdateCheck() {
    return false;
}

void frmPubMain::upsSavePrompts() {
    Mailcore::InputPrompts(Mailcore::DataFolders::Paths().psPromptsFile)
        .SavePrompts({RecipientText(0), RecipientText(1), RecipientText(2)});
}

void frmPubMain::upsReadPrompts() {
    prompts_ = Mailcore::InputPrompts(Mailcore::DataFolders::Paths().psPromptsFile).ReadPrompts();
}

void frmPubMain::RebuildMacroMenu() {}
void frmPubMain::ReloadOptionLists() {}

void frmPubMain::menfo_Click() {
    if (ConfirmSaveChanges())
        return;
    SetTempName({});
    SetMacrosTag({});
    dialogs_.Show(Dialog::Templates);
    if (tempName_.isEmpty())
        return;
    LoadTemplate(tempName_);
    SetTitle(QStringLiteral("Corvimo - Edit \"") + tempName_ + u'"');
    SetChanged(false);
}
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

void frmPubMain::menoi_Click() {
    sbt_Click(17);
}

void frmPubMain::menod_Click() {
    sbt_Click(16);
}

void frmPubMain::mentr_Click() {}
void frmPubMain::mentsk_Click() {}
void frmPubMain::mentsf_Click() {
    dialogs_.Show(Dialog::SelectRecipients);
}

void frmPubMain::mentf_Click() {
    dialogs_.Show(Dialog::SaveRecipients);
}

void frmPubMain::menta_Click() {}
void frmPubMain::mentv_Click() {}
void frmPubMain::mentl_Click() {}
void frmPubMain::mentt_Click() {
    if (ConfirmSaveChanges())
        return;
    SetMacrosTag(QStringLiteral("M"));
    dialogs_.Show(Dialog::Templates);
}

void frmPubMain::mentm_Click() {
    dialogs_.Show(Dialog::Macros);
}

void frmPubMain::menti_Click() {
    dialogs_.Show(Dialog::PromptManager);
    upsReadPrompts();
}

void frmPubMain::mento_Click() {
    dialogs_.Show(Dialog::Options);
}

void frmPubMain::menhh_Click() {}
void frmPubMain::menho_Click() {}
void frmPubMain::menhf_Click() {}
void frmPubMain::menhw_Click() {}
void frmPubMain::menhb_Click() {}
void frmPubMain::menhr_Click() {}
void frmPubMain::menhc_Click() {}
void frmPubMain::menhl_Click() {}
void frmPubMain::menht_Click() {}
void frmPubMain::menhe_Click() {}
void frmPubMain::menha_Click() {}
void frmPubMain::stb_PanelClick(int) {}
// The account button opens the options on the accounts page, the sender and reply buttons on
// the custom senders.
void frmPubMain::sbtMain_Click(int Index) {
    dialogs_.Show(Dialog::Options, Index == 0 ? 1 : 2);
}

// The editor's buttons; menu items of Tools, Insert and Format run them by index too.
void frmPubMain::sbt_Click(int Index) {
    switch (Index) {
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
