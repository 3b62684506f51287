#pragma once

#include "app/DialogRegistry.h"
#include "app/MainWindowServices.h"
#include "app/editor/BoxFocus.h"
#include "app/editor/EditTarget.h"
#include "app/editor/HtmlEditor.h"
#include "app/editor/LazyHtmlEditor.h"
#include "app/editor/MessageView.h"
#include "app/shell/BodyReads.h"
#include "app/shell/CommandQueue.h"
#include "app/shell/MainControls.h"
#include "app/shell/MainGeometry.h"
#include "app/shell/MainMenus.h"
#include "app/shell/MainToolBar.h"
#include "app/shell/SchedulerRestart.h"
#include "app/shell/UpdateChecker.h"
#include "app/shell/WindowPlacement.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QRadioButton;
class QStatusBar;
class QTimer;
class QWebEngineView;

namespace Platform {
class TerminationSignal;
}

namespace Tavrel {

class ColourPalette;
class RichBodyChanges;
class InputHold;
class RichBodyViews;
class Downloader;
class HoverHints;
class MenuHelp;
class ExitState;
class SendSession;
class RecipientBoxes;
class TrayIcon;
class TrayMenu;

// The main window: one message, its menus, toolbar and status bar. It lives until an exit
// command; closing it sends it to the notification area.
class frmPubMain : public QMainWindow, public MainWindowServices {
    Q_OBJECT
public:
    static constexpr auto ExitMarker = "EXITWITHMENU";
    static constexpr auto ReadyText = " Ready.";

    // tray: the notification-area icon; a desktop icon when null. editor: makes the rich body's
    // editor; the WebEngine editor when empty.
    explicit frmPubMain(TrayIcon* tray = nullptr, const HtmlEditorFactory& editor = {},
                        QWidget* parent = nullptr);
    ~frmPubMain() override;

    MainControls& Controls() { return *controls_; }
    const MainMenus& Menus() const { return *menus_; }
    const MainToolBar& ToolBar() const { return *toolBar_; }
    DialogRegistry& Dialogs() { return dialogs_; }
    TrayIcon& Tray() { return *tray_; }
    TrayMenu& TrayMenuHolder() { return *trayMenu_; }
    // This data folder's scheduler: restarted by the start-up, ended by File > Exit.
    SchedulerRestart& Scheduler() { return scheduler_; }
    QStatusBar* stb() const;
    QLabel* Panel(int number) const;
    QTimer* timPos() const { return timPos_; }
    const MainGeometry& Geometry() const { return geometry_; }
    // The exit marker while the window unloads for good, else empty.
    QString Tag() const;
    bool Expanded() const;
    // The rich body's editor (made now if the body has not needed it yet), and whether the
    // body is rich (else plain).
    HtmlEditor& Editor() { return editor_->Real(); }
    bool IsRichBody() const;
    // Whether a switch between the rich body's views waits for the editor.
    bool ViewSwitching() const;

    // The window's load, run once by the start-up before the first show. It goes on after the
    // update check has its answer and ends with Loaded.
    void Form_Load();
    // The focus to the To box: at the first activation and back from one of the program's
    // forms.
    void Form_Activate();
    // The state half of a resize, then the layout.
    void Form_Resize();
    // Before a first showing without a saved place: a window larger than its screen's room
    // opens maximised.
    void FitToScreen();
    // A session end is never refused; the save question only when the user may be asked.
    void SessionEnd(bool mayAsk);
    // A session end comes as terminate's signal or as the session manager's request.
    void WatchSessionEnd(Platform::TerminationSignal& terminate);
    // Commands whose dialog the program does not have stay disabled.
    void UpdateCommandStates();

    // MainWindowServices
    QWidget* Window() override { return this; }
    QString RecipientText(int index) const override;
    void SetRecipientText(int index, const QString& text) override;
    QString Title() const override { return windowTitle(); }
    void SetTitle(const QString& title) override { setWindowTitle(title); }
    bool pblnChanged() const override { return changed_; }
    void SetChanged(bool changed) override;
    QString psTempName() const override { return tempName_; }
    void SetTempName(const QString& name) override { tempName_ = name; }
    QString MacrosTag() const override;
    void SetMacrosTag(const QString& tag) override;
    bool LoadTemplate(const QString& name) override;
    static QString NewMessageCaption();
    void upsSavePrompts() override;
    void upsReadPrompts() override;
    QStringList psPrompts() const override { return prompts_; }
    QStringList CharsetEntries() const override;
    QMenu* menim() override;
    void RebuildMacroMenu() override;
    void ReloadOptionLists() override;
    QString SubjectText() const override;
    void ReadBody(BodyAnswer done) override;
    quint64 MessageNumber() const override { return messageNumber_; }
    void FocusField(Mailcore::SendHost::Field field) override;
    void SetStatusText(const QString& text) override;

    // Commands, Help and the update check.
    // The progress window a status-bar click brings to the front while a send runs.
    void SetProgressWindow(QWidget* progress, const QLabel* count);
    // The update check's downloads; the network unless a test sets another.
    void SetDownloader(std::unique_ptr<Downloader> downloader);
    // True after the user took the update offer at load: the program ends at once.
    bool Ended() const { return ended_; }

Q_SIGNALS:
    // The load has run to its end, or stopped because the user took the update offer (Ended).
    void Loaded();
    // The window has unloaded after an exit command: the program ends.
    void Unloaded();
    // A web page, mail draft, file or folder to open with the desktop's program for it.
    void OpenRequested(const QString& target);

public Q_SLOTS:
    void menfn_Click() override;
    void menfo_Click();
    void menfa_Click();
    void menfb_Click();
    void menfs_Click();
    void menfc_Click();
    void menfe_Click();
    void menfi_Click();
    void menfp_Click();
    void menfu_Click();
    void menfx_Click();
    void meneu_Click();
    void mener_Click();
    void menet_Click();
    void menec_Click();
    void menep_Click();
    void mened_Click();
    void menea_Click();
    void menef_Click();
    void menei_Click();
    void meneo_Click();
    void menes_Click();
    void meneh_Click();
    void menel_Click();
    void menve_Click();
    void meniaa_Click();
    void meniaf_Click();
    void meniao_Click();
    void meniar_Click();
    void meniac_Click();
    void menit_Click();
    void menip_Click();
    void menil_Click();
    void menih_Click();
    // Index: 0 the placeholder, 1 the first entry that LoadSignatureList or LoadMacroMenu put
    // into the sub-menu.
    void menissa_Click(int Index);
    void menimsa_Click(int Index);
    void menof_Click();
    void menoi_Click();
    void menod_Click();
    void menobi_Click();
    void menobc_Click();
    void menobs_Click();
    void menoesa_Click(int Index);
    void menop_Click();
    void menor_Click();
    void menosh_Click(int Index);
    void mentr_Click();
    void mentsk_Click();
    void mentsf_Click();
    void mentf_Click();
    void menta_Click();
    void mentv_Click();
    void mentl_Click();
    void mentt_Click();
    void mentm_Click();
    void menti_Click();
    void mento_Click();
    void menhh_Click();
    void menho_Click();
    void menhf_Click();
    void menhw_Click();
    void menhb_Click();
    void menhr_Click();
    void menhc_Click();
    void menhl_Click();
    void menht_Click();
    void menhe_Click();
    void menha_Click();

    void tlb_ButtonClick(QAction* button);
    void tlb_Click();
    void Form_Click();
    void dtp_Click(int Index);
    void fra_Click(int Index);
    void stb_PanelClick(int Index);
    void sbtMain_Click(int Index);
    void sbt_Click(int Index);
    void timPos_Timer();
    // Back from the notification area, maximised or at the saved geometry.
    void RestoreFromTray();

    // The message fields' handlers (frmPubMainMessage.cpp).
    void cbb_Change(int Index);
    void cbb_Click(int Index);
    void cbb_GotFocus(int Index);
    void opt_Click(int Index);

public:
    // The message as the controls hold it, with the rich body as last read (nothing when it
    // changed since) unless the editor gives it at once.
    MessageView Message();
    // The message as it is now, with the rich body read now: use follows once the editor
    // answered, or failed to, with the fields as they were when this was called. The window's
    // other commands wait meanwhile.
    void WithMessage(CommandQueue::Kind kind, std::function<void(const MessageView& message)> use);
    // The window's commands that act on the message, in turn.
    CommandQueue& Commands() { return *commands_; }
    // Whether a command waits for the rich body's editor to give the body, or its turn behind
    // one that does.
    bool ReadingBody() const { return bodyReads_->Any() || !commands_->Idle(); }
    // The word in the status line when a command has to wait for the busy editor.
    void HoldViews(bool waiting);
    void TellEditorBusy();
    // The status line no longer says the editor is busy, when it did.
    void TellEditorFree();
    // Status panel 1 says the editor did not answer, and what came of it.
    void TellNoAnswer(const QString& consequence);
    // A box: the body could not be had for what was asked, because the editor's page is gone
    // or did not answer in time.
    void TellNoBody(const QString& consequence);
    // A box: a paste into the rich body got nothing from the clipboard it found text on.
    void TellPasteUnread();
    // A box: Copy or Cut in the rich body left the clipboard as it was.
    void TellCopyFailed();
    // A box: files dropped into the rich body were no pictures and stay out.
    void TellDropRefused(const QStringList& files);
    // The rich body's page stopped and was started again: what came back and what was lost.
    void TellEditorRenewed(int secondsLost);
    void TellEditorRenewedEmpty();
    // The renewal's box; then the body takes the keyboard back, with the keys typed meanwhile.
    void TellRenewal(const QString& text);

    // Attachments, recipient boxes and sending.
public:
    bool SendRunning() const;
    void lsv_Click();
    void lsv_ItemClick();
    void lsv_DblClick();
    void txt_DblClick(int Index);

private:
    void ConnectSendArea();
    // A double-click on a recipient box (0 to 2) or the attachment list (3).
    void ToggleExpanded(int which);

    std::unique_ptr<RecipientBoxes> recipientBoxes_;
    std::unique_ptr<SendSession> sendSession_;
    // The run stops after its message in hand; abandoned, it asks nothing more.
    void StopSend(bool abandoned);
    void SendEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlacement::State State() const;
    TwipRect ClientTwips() const;
    void SetClientTwips(const TwipRect& client);
    void ApplySavedPlacement();
    void SavePosition(const QList<int>& keys);
    void Layout();
    void HidePanels();
    void ConnectHandlers();
    // Later steps fill these in; each keeps the load and exit sequences whole meanwhile.
    void AutoUpdateCheck();
    // The load's steps after the update check.
    void FinishLoad();
    // One check at a time: a request while one runs is let go. then gets the outcome.
    void StartUpdateCheck(UpdateChecker::Mode mode,
                          std::function<void(UpdateChecker::Result)> then);
    void InitNewMessage();
    // True when the user cancels.
    bool ConfirmSaveChanges();
    bool SaveTemplate();
    // title: the window's title when the save was asked for; the message stays marked changed
    // when it changed after changes.
    bool SaveTemplate(const MessageView& message, const QString& title, quint64 changes,
                      quint64 number);
    void Print(const MessageView& message);
    void FinishSwitchToPlain(const std::optional<QString>& text);
    // The rich body, read now; use follows once the editor answered, or failed to. The read
    // holds the window's other commands until then; what names a send.
    quint64 ReadRichBody(RichBodyViews::BodyRead use, CommandQueue::Kind kind,
                         const QString& what = {});
    // How the send log names a send of the message now in the window, should an exit drop it;
    // empty for any other command.
    QString SendName(CommandQueue::Kind kind) const;
    // Runs command in its turn; the status line says when it waits.
    void InTurn(CommandQueue::Kind kind, std::function<void()> command);
    // A Send given while another is owed is not given: the status line says so.
    bool SendRefused(CommandQueue::Kind kind);
    // A body format chosen while a command waits for the page is chosen again in its turn; the
    // choice shown stays as it was meanwhile. False when the switch can run now.
    bool SwitchLater(QRadioButton* chosen, QRadioButton* other);
    // The send log says the sends that an exit dropped before they began, and so does the next
    // start.
    void TellDropped(const QStringList& sends);
    // The reads of the body that wait for the editor.
    BodyReads* bodyReads_ = nullptr;
    void ExitProgram(bool KillScheduler);
    void ConnectExit();
    // True when the index was a formatting button (it then did its own end step).
    bool FormatButton_Click(int Index);
    void AttachmentButton_Click(int Index);

    // Edit and Insert menus, macros and the text boxes' handlers (frmPubMainEdit.cpp).
    EditTarget CurrentEditTarget() const;
    void RunEditCommand(int command);
    void MarkChanged();
    void ConnectEditHandlers();
    // Inserts the signature or macro entry of menu by its name, in turn with the commands.
    void InsertEntryInTurn(QMenu* menu, QAction* entry, const QString& kind,
                           const std::function<QString(const QAction*)>& nameOf,
                           const std::function<void(int Index)>& insert);
    void TextBox_Change();
    void TextBox_Click();
    void TextBox_MouseMove(const QWidget* box);
    // The message fields (frmPubMainMessage.cpp).
    void ConnectMessageHandlers();
    void ResetMessageOptions();
    void SelectDefaultFont();
    void LoadMessageLists();
    void LoadInsertMenus();
    // startUp: the plain body takes the signature's text, before the body format is chosen.
    void AddDefaultSignature(bool startUp);
    // The default signature in a new rich body, below a line to type on.
    void ShowRichSignature(const QString& body, bool html);
    QAction* OneByOneButton() const;
    // The rich body was the editing area used last: the Edit commands act on it.
    bool mblnRichFocused = false;

    std::unique_ptr<MainMenus> menus_;
    QWidget* client_;
    std::unique_ptr<MainToolBar> toolBar_;
    std::unique_ptr<MainControls> controls_;
    TrayIcon* tray_;
    TrayMenu* trayMenu_;
    QTimer* timPos_;
    DialogRegistry dialogs_;
    MainGeometry geometry_ = MainGeometry::Designed();
    SchedulerRestart scheduler_;
    ExitState* exit_ = nullptr;
    bool changed_ = false;
    // Changes counted, so a command knows whether the message changed after it was given.
    quint64 changes_ = 0;
    quint64 messageNumber_ = 0;
    // The default signature as the plain body was given it, until a switch to rich takes it.
    QString signatureShown_;
    CommandQueue* commands_;
    bool mblnReady = false;
    bool inResize_ = false;
    bool inTray_ = false;
    // Shown from the tray and not yet active.
    bool fromTray_ = false;
    bool settlingMaximised_ = false;
    QString tempName_;
    QStringList prompts_;

    // The rich body: views, body switch, formatting bar, palette (frmPubMainFormat.cpp).
    void ConnectRichBody();
    void EnableRichMenus(bool Enabled);
    void ApplyDefaultFont();
    void SwitchToRich();
    void ShowSignature(const QString& text);
    void SwitchToPlain();
    void FontList_Click(int Index);
    void EncodingBox_Click();
    void sst_Click(int PreviousTab);
    void ShowPreview(const QString& file);
    void lbl_Click(int Index);
    void dhe_onclick();
    void dhe_onkeypress();
    void dhe_onmousemove();
    LazyHtmlEditor* editor_;
    std::unique_ptr<RichBodyChanges> richChanges_;
    // The rich body's document across its views.
    std::unique_ptr<RichBodyViews> views_;
    std::unique_ptr<ColourPalette> palette_;
    QWebEngineView* preview_ = nullptr;
    int shownTab_ = 0;
    InputHold* viewsHold_ = nullptr;
    QTimer* viewShowing_ = nullptr;
    // The switch to plain that waits for the page's text; going back to rich cancels it.
    std::optional<quint64> plainSwitch_;
    bool keepRichOption_ = false;
    // Commands, Help and the update check.
    void ApplyContactsState();
    MenuHelp* menuHelp_ = nullptr;
    HoverHints* hoverHints_ = nullptr;
    std::unique_ptr<Downloader> downloader_;
    QPointer<UpdateChecker> updateCheck_;
    QWidget* progress_ = nullptr;
    const QLabel* progressCount_ = nullptr;
    bool ended_ = false;
    // The text boxes' focus, watched until the controls go.
    std::unique_ptr<BoxFocus> boxFocus_;
};

} // namespace Tavrel
