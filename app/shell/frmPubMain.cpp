#include "app/shell/frmPubMain.h"

#include "app/Version.h"
#include "app/editor/ColourPalette.h"
#include "app/editor/RecipientBoxes.h"
#include "app/editor/RichBodyChanges.h"
#include "app/editor/RichBodyViews.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/sending/DroppedSends.h"
#include "app/sending/SendSession.h"
#include "app/shell/ActivationSource.h"
#include "app/shell/Downloader.h"
#include "app/shell/ExitState.h"
#include "app/shell/MainLayout.h"
#include "app/shell/RestorePos.h"
#include "app/shell/SchedulerRestart.h"
#include "app/shell/SharedObjects.h"
#include "app/shell/TrayIcon.h"
#include "app/shell/TrayMenu.h"
#include "foundation/APIFuns.h"
#include "foundation/ControlName.h"
#include "foundation/GenFuns.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/AccountLookup.h"
#include "platform/ini/IniFile.h"
#include "platform/process/TerminationSignal.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <iostream>

namespace Tavrel {

namespace {

constexpr auto PositionSection = "Position";
constexpr const char* PositionKeys[] = {"Left", "Top", "Width", "Height"};
constexpr auto ExpandCaption = "Expand";
constexpr auto RestoreCaption = "Restore";

QLabel* MakePanel(QStatusBar* bar, int number, const QString& text) {
    auto* panel = new QLabel(text, bar);
    panel->setProperty(Fundal::ControlName::PanelProperty, number);
    panel->setObjectName(QStringLiteral("stbPanel%1").arg(number));
    return panel;
}

QString LanguageFile(const char* name) {
    return Mailcore::Tips::Folder() + u'/' + QLatin1String(name);
}

} // namespace

frmPubMain::frmPubMain(TrayIcon* tray, const HtmlEditorFactory& editor, QWidget* parent)
    : QMainWindow(parent), menus_(std::make_unique<MainMenus>(menuBar())),
      client_(new QWidget(this)), tray_(tray ? tray : new SystemTrayIcon(this)),
      trayMenu_(new TrayMenu(this)), timPos_(new QTimer(this)), dialogs_(*this),
      commands_(new CommandQueue(this)) {
    setObjectName(QStringLiteral("frmPubMain"));
    setWindowTitle(QStringLiteral("Corvimo - New Message"));
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView));
    setCentralWidget(client_);
    // The client area takes its size after the window's resize event (and after a restore
    // inside it): the layout follows the client area itself.
    client_->installEventFilter(this);
    toolBar_ = std::make_unique<MainToolBar>(client_);
    controls_ = std::make_unique<MainControls>(client_);
    geometry_ = controls_->fitted;
    editor_ = new LazyHtmlEditor(editor ? editor : WebHtmlEditor::InHost, controls_->dhe);
    if (!editor)
        WebHtmlEditor::PrepareWindow(controls_->dhe);

    QStatusBar* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("stb"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(qRound(StatusBarHeight / TwipsPerPixel));
    bar->addWidget(MakePanel(bar, 1, QLatin1String(ReadyText)), 1);
    bar->addPermanentWidget(MakePanel(bar, 2, u' ' + Version::Text() + u' '));
    setStatusBar(bar);
    // The word that a command waits goes once nothing waits, neither a read nor a command.
    bodyReads_ = new BodyReads(*editor_,
                               {[this] { TellEditorBusy(); },
                                [this] {
                                    if (commands_->Idle())
                                        TellEditorFree();
                                }},
                               this);
    connect(commands_, &CommandQueue::Idled, this, [this] {
        if (!bodyReads_->Any())
            TellEditorFree();
    });

    timPos_->setObjectName(QStringLiteral("timPos"));
    connect(timPos_, &QTimer::timeout, this, &frmPubMain::timPos_Timer);
    // The focus goes to the To box when the user comes back from a form, not after a box or
    // from another program, where it stays where the user left it.
    connect(new ActivationSource(this), &ActivationSource::ActivatedFromForm, this,
            &frmPubMain::Form_Activate);
    connect(tray_, &TrayIcon::LeftButtonDown, this, &frmPubMain::RestoreFromTray);
    connect(tray_, &TrayIcon::RightButtonDown, this,
            [this](const QPoint& at) { trayMenu_->ment()->popup(at); });
    trayMenu_->Connect(this);
    RegisterDialogs(dialogs_);
    ConnectHandlers();
    ConnectRichBody();
    ConnectEditHandlers();
    ConnectMessageHandlers();
    ConnectSendArea();
    ConnectExit();
    UpdateCommandStates();
    resize(qRound(DesignedClientWidth / TwipsPerPixel),
           qRound(DesignedClientHeight / TwipsPerPixel) + menuBar()->sizeHint().height());
}

frmPubMain::~frmPubMain() = default;

QStatusBar* frmPubMain::stb() const {
    return statusBar();
}

QLabel* frmPubMain::Panel(int number) const {
    return qobject_cast<QLabel*>(Fundal::ControlName::Panels(statusBar()).value(number - 1));
}

bool frmPubMain::IsRichBody() const {
    return controls_->opt[8]->isChecked();
}

bool frmPubMain::ViewSwitching() const {
    return views_->Switching();
}

bool frmPubMain::Expanded() const {
    return toolBar_->Button(MainToolBar::ExpandButton)->text() == QLatin1String(RestoreCaption);
}

void frmPubMain::Form_Load() {
    const Fundal::GenFuns gen;
    gen.SetTip(this, LanguageFile("tips.dll"));
    gen.SetMenuCaption(this, LanguageFile("menus.dll"));
    trayMenu_->LoadCaptions(LanguageFile("menus.dll"));
    UpdateCommandStates();
    AutoUpdateCheck();
}

void frmPubMain::FinishLoad() {
    InitNewMessage();
    // Options that could not be read are named once the window is up; asking for an account
    // now would only lead to a default that cannot be saved.
    if (Mailcore::Options::Shared().Unread().isEmpty() &&
        !Mailcore::AccountLookup::CheckDefaultSMTPAccount()) {
        const auto answer = Platform::MessageBoxSeam::Show(
            Platform::MessageBoxSeam::Style::YesNo, QLatin1String(AppTitle),
            Mailcore::Tips::GetTip(QStringLiteral("SMTP_NOT_OK")));
        if (answer == Platform::MessageBoxSeam::Answer::Yes)
            dialogs_.Show(Dialog::Options, 1);
    }
    changed_ = false;
    const QString startup = Mailcore::Options::Shared().psOtherOpt[0];
    if (startup == QStringLiteral("Max"))
        setWindowState(Qt::WindowMaximized);
    else if (startup == QStringLiteral("Sys"))
        setWindowState(Qt::WindowMinimized);
    upsReadPrompts();
    if (const QString notice = DroppedSends::TakeNotice(); !notice.isEmpty())
        Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Exclamation,
                                       QLatin1String(AppTitle), notice);
    Q_EMIT Loaded();
}

void frmPubMain::Form_Activate() {
    controls_->txt[1]->setFocus();
    controls_->txt[0]->setFocus();
}

WindowPlacement::State frmPubMain::State() const {
    if (isMinimized())
        return WindowPlacement::State::Minimized;
    if (isMaximized())
        return WindowPlacement::State::Maximized;
    return WindowPlacement::State::Normal;
}

// The window is kept by its client area: the window manager's frame is not known before the
// window is mapped, so a frame saved and restored would creep by the frame's size each start.
TwipRect frmPubMain::ClientTwips() const {
    return FromPixels(geometry());
}

void frmPubMain::SetClientTwips(const TwipRect& client) {
    setGeometry(ToPixels(client));
}

void frmPubMain::Form_Resize() {
    if (inResize_)
        return;
    QScopedValueRollback guard(inResize_, true);
    // Hiding a window in the tray, or a window manager that has not iconified it yet, may
    // report it normal: in the tray it stays minimised, and the saved geometry stays as it was.
    // A minimise the window manager still owed to the window's hide into the tray may come
    // after it was shown again: undone, not taken as the user's.
    if (fromTray_ && !inTray_ && isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        return;
    }
    const auto state = inTray_ ? WindowPlacement::State::Minimized : State();
    if (state == WindowPlacement::State::Minimized && tray_->Add(windowIcon())) {
        inTray_ = true;
        // Hidden once the minimise has returned.
        QTimer::singleShot(0, this, [this] {
            if (inTray_)
                hide();
        });
    }
    // A window manager may first map a window brought back maximised as a normal one: until it
    // reports it maximised, the saved state is asked for again instead of being overwritten.
    if (settlingMaximised_ && isMaximized())
        settlingMaximised_ = false;
    if (pblnRestorePos || settlingMaximised_) {
        ApplySavedPlacement();
    } else {
        WindowPlacement::Save(Mailcore::Options::Shared().psPosOpt, state, ClientTwips());
        SavePosition({0, 1, 2, 3});
    }
    Layout();
}

void frmPubMain::ApplySavedPlacement() {
    const auto plan = WindowPlacement::PlanRestore(Mailcore::Options::Shared().psPosOpt);
    if (plan.Maximize) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    setWindowState(Qt::WindowNoState);
    QList<TwipRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << FromPixels(screen->geometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const TwipRect client = WindowPlacement::Apply(plan, ClientTwips());
    if (!primary) {
        SetClientTwips(client);
        return;
    }
    const TwipRect onScreen =
        WindowPlacement::OntoScreen(client, screens, FromPixels(primary->geometry()));
    const QScreen* screen = QGuiApplication::screenAt(ToPixels(onScreen).center());
    const QRect room = (screen ? screen : primary)->availableGeometry();
    if (onScreen == client) {
        // Only a saved size is cut to the screen; a kept one stays as the window has it.
        TwipRect fit = FromPixels(room);
        if (!plan.Values[2])
            fit.Width = std::max(fit.Width, client.Width);
        if (!plan.Values[3])
            fit.Height = std::max(fit.Height, client.Height);
        SetClientTwips(WindowPlacement::WithinScreen(client, fit));
        return;
    }
    // Off every screen: the whole window, its frame too, comes to the primary screen's corner.
    const QRect moved = ToPixels(WindowPlacement::WithinScreen(onScreen, FromPixels(room)));
    resize(moved.size());
    move(moved.topLeft());
}

// The designed window may be larger than a small screen, or one at a scale factor: one that would
// not fit opens maximised, so the window manager fits it, frame and all, and un-maximised it is
// no larger than the screen's room.
void frmPubMain::FitToScreen() {
    const QScreen* on = screen();
    if (!on || windowState() != Qt::WindowNoState)
        return;
    const QSize room = on->availableGeometry().size();
    if (width() <= room.width() && height() <= room.height())
        return;
    resize(size().boundedTo(room));
    setWindowState(Qt::WindowMaximized);
}

void frmPubMain::SavePosition(const QList<int>& keys) {
    const auto& slots = Mailcore::Options::Shared().psPosOpt;
    const QString file = Mailcore::DataFolders::Paths().psOptionsFile;
    if (file.isEmpty())
        return;
    // The keys of one position in one write: a crash never pairs a new left with an old top.
    Platform::IniFile::KeyValues values;
    for (int key : keys)
        values.append({QLatin1String(PositionKeys[key]), slots[key]});
    if (!values.isEmpty())
        Platform::IniFile::Write(file, QLatin1String(PositionSection), values);
}

void frmPubMain::timPos_Timer() {
    if (inTray_)
        return;
    const TwipRect client = ClientTwips();
    SavePosition(WindowPlacement::Track(Mailcore::Options::Shared().psPosOpt, State(), client.Left,
                                        client.Top));
}

void frmPubMain::Layout() {
    const double width = client_->width() * TwipsPerPixel;
    const double status = statusBar()->height() * TwipsPerPixel;
    const double height = client_->height() * TwipsPerPixel + status;
    QToolBar* bar = toolBar_->Bar();
    const MainLayout::Body body{Expanded(), controls_->opt[9]->isChecked()};
    const auto arrange = [&] {
        return MainLayout::Arrange(geometry_, width, height, status, body,
                                   bar->sizeHint().height() * TwipsPerPixel);
    };
    toolBar_->ShowCaptions(true);
    MainGeometry arranged = arrange();
    // A window too short for the message's rows and a usable body (a small screen at a large
    // scale) takes the height of the toolbar's captions too: its buttons show their images
    // alone and keep their captions and tips.
    if (!MainLayout::BodyFits(arranged, body)) {
        toolBar_->ShowCaptions(false);
        arranged = arrange();
    }
    geometry_ = arranged;
    // The toolbar takes the height above the message frame.
    bar->setGeometry(0, 0, client_->width(), ToPixels(geometry_.fra2).top() - 1);
    controls_->Apply(geometry_);
    if (Expanded())
        controls_->RaiseBody();
}

void frmPubMain::menve_Click() {
    HidePanels();
    const bool plain = controls_->opt[9]->isChecked();
    QAction* button = toolBar_->Button(MainToolBar::ExpandButton);
    QAction* item = menus_->Item(QStringLiteral("menve"));
    if (!Expanded()) {
        geometry_ = MainLayout::Expand(geometry_, plain);
        button->setText(QLatin1String(RestoreCaption));
        button->setIcon(toolBar_->Image(MainToolBar::RestoreImage));
        button->setToolTip(QStringLiteral("Restores the email content area <F6>."));
        item->setText(QStringLiteral("&Restore"));
    } else {
        geometry_ = MainLayout::Restore(geometry_, plain);
        button->setText(QLatin1String(ExpandCaption));
        button->setIcon(toolBar_->Image(MainToolBar::ExpandImage));
        button->setToolTip(QStringLiteral("Expands the email content area <F6>."));
        item->setText(QStringLiteral("&Expand"));
    }
    controls_->Apply(geometry_);
    controls_->RaiseBody();
}

void frmPubMain::HidePanels() {
    controls_->fra[4]->hide();
    controls_->lstFilter->hide();
}

void frmPubMain::RestoreFromTray() {
    inTray_ = false;
    fromTray_ = true;
    settlingMaximised_ =
        WindowPlacement::PlanRestore(Mailcore::Options::Shared().psPosOpt).Maximize;
    pblnRestorePos = true;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    Form_Resize();
    pblnRestorePos = false;
    tray_->Remove();
    raise();
    activateWindow();
}

void frmPubMain::closeEvent(QCloseEvent* event) {
    if (!exit_->Unloading()) {
        event->ignore();
        fromTray_ = false;
        setWindowState(windowState() | Qt::WindowMinimized);
        return;
    }
    SharedObjects::Instance().Release();
    event->accept();
    Q_EMIT Unloaded();
}

void frmPubMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        fromTray_ = false;
}

void frmPubMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmPubMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    Form_Resize();
}

bool frmPubMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize && controls_)
        Layout();
    return QMainWindow::eventFilter(watched, event);
}

bool frmPubMain::event(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        Form_Click();
    return QMainWindow::event(event);
}

void frmPubMain::menfx_Click() {
    ExitProgram(true);
}

void frmPubMain::menfu_Click() {
    ExitProgram(false);
}

QString frmPubMain::Tag() const {
    return exit_->Unloading() ? QLatin1String(ExitMarker) : QString();
}

void frmPubMain::ConnectExit() {
    ExitState::Hooks hooks;
    hooks.sendRunning = [this] {
        return SendRunning();
    };
    hooks.stopSend = [this](bool abandoned) {
        StopSend(abandoned);
    };
    hooks.closeOthers = [this] {
        timPos_->stop();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != this && window->isVisible())
                window->close();
    };
    hooks.holdCommands = [this] {
        setEnabled(false);
    };
    hooks.unload = [this] {
        tray_->Remove();
        close();
    };
    exit_ = new ExitState(scheduler_, std::move(hooks), this);
}

// A send given and still waiting for the page counts as one being sent. While the questions
// are asked, the page's answers keep: a send owed never begins inside an exit.
void frmPubMain::ExitProgram(bool KillScheduler) {
    if (exit_->Now() != ExitState::Phase::Running)
        return exit_->Exit(KillScheduler);
    const CommandQueue::Pause pause(*commands_);
    const auto agrees = [](const char* question) {
        return Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::YesNo,
                                              QLatin1String(AppTitle),
                                              Mailcore::Tips::GetTip(QLatin1String(question))) ==
               Platform::MessageBoxSeam::Answer::Yes;
    };
    if (SendRunning() && !agrees("EXIT_SENDING"))
        return;
    if (commands_->SendOwed() && !agrees("EXIT_SEND_OWED"))
        return;
    if (ConfirmSaveChanges())
        return;
    TellDropped(commands_->Drop());
    exit_->Exit(KillScheduler);
}

void frmPubMain::SessionEnd(bool mayAsk) {
    const CommandQueue::Pause pause(*commands_);
    if (mayAsk && exit_->Now() == ExitState::Phase::Running)
        ConfirmSaveChanges();
    TellDropped(commands_->Drop());
    exit_->SessionEnd();
}

void frmPubMain::TellDropped(const QStringList& sends) {
    if (!DroppedSends::Record(sends))
        std::cerr << "The send log could not say that a message was not sent.\n";
}

void frmPubMain::SetChanged(bool changed) {
    if (changed)
        ++changes_;
    changed_ = changed;
}

void frmPubMain::WatchSessionEnd(Platform::TerminationSignal& terminate) {
    connect(&terminate, &Platform::TerminationSignal::Received, this,
            [this] { SessionEnd(false); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        SessionEnd(manager.allowsInteraction());
        manager.release();
    });
}

bool frmPubMain::ConfirmSaveChanges() {
    if (!changed_ || Message().Empty())
        return false;
    for (;;) {
        const auto answer = Platform::MessageBoxSeam::Show(
            Platform::MessageBoxSeam::Style::YesNoCancel, QLatin1String(AppTitle),
            Mailcore::Tips::GetTip(QStringLiteral("SAVE_MAIL_PROMPT")));
        if (answer == Platform::MessageBoxSeam::Answer::Cancel)
            return true;
        if (answer == Platform::MessageBoxSeam::Answer::No || SaveTemplate())
            return false;
    }
}

QString frmPubMain::RecipientText(int index) const {
    return controls_->txt.at(index)->text();
}

void frmPubMain::SetRecipientText(int index, const QString& text) {
    controls_->txt.at(index)->setText(text);
}

QString frmPubMain::MacrosTag() const {
    return menus_->Item(QStringLiteral("mentm"))->data().toString();
}

void frmPubMain::SetMacrosTag(const QString& tag) {
    menus_->Item(QStringLiteral("mentm"))->setData(tag);
}

QStringList frmPubMain::CharsetEntries() const {
    QStringList entries;
    const QComboBox* list = controls_->cbb[3];
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

QMenu* frmPubMain::menim() {
    return menus_->Menu(QStringLiteral("menim"));
}

} // namespace Tavrel
