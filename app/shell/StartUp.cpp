/*
 * Runs the program's start in a fixed order. Form_Initialize makes the checks and shared set-up
 * before any window. ShowSplash then shows the splash, and once it has been painted, Prepare makes
 * the main window ahead of time. The splash's tick runs tim_Timer, which loads the main window and
 * waits for its Loaded signal. ShowMain then shows the window and the hidden progress window,
 * restarts the scheduler, closes the splash, emits Finished and queues the unreadable-file boxes.
 */
#include "app/shell/StartUp.h"

#include "app/Version.h"
#include "app/editor/EditorPage.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/sending/frmPubProgress.h"
#include "app/shell/RestorePos.h"
#include "app/shell/SchedulerRestart.h"
#include "app/shell/SharedObjects.h"
#include "app/shell/frmPubMain.h"
#include "app/shell/frmPubSplash.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/TemplateUpgrade.h"
#include "platform/files/StoredFile.h"
#include "platform/process/FolderInstanceLock.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QLabel>

#include <QTimer>

#include <utility>

namespace Tavrel {

namespace {

// The position timer runs every 6 seconds; a test may ask for its runs sooner.
int PositionInterval() {
    // A test's value is used only when it is a number between 1 and 5999: 2500 gives 2500, while
    // an unset, non-numeric, zero or 7000 value gives 6000.
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("CORVIMO_POSITION_TIMER_MS", &ok);
    return ok && asked > 0 && asked < 6000 ? asked : 6000;
}

} // namespace

// opener_ opens each target through the desktop by default; SetOpener replaces it.
StartUp::StartUp(QStringList commandLine, QString programFolder, Platform::InstanceLock& instance,
                 TrayIcon* tray, HtmlEditorFactory editor)
    : commandLine_(std::move(commandLine)), programFolder_(std::move(programFolder)),
      instance_(instance), tray_(tray), editor_(std::move(editor)),
      opener_([](const QString& target) { Platform::ProcessLauncher::Open(target); }) {}

StartUp::~StartUp() {
    // splash_ is a QPointer, so a splash already destroyed after its deleteLater leaves it null,
    // and this delete then does nothing.
    delete splash_;
}

StartUp::Result StartUp::Form_Initialize() {
    // A failed TryLock with no error text means another copy holds the lock; any error text means
    // the lock itself could not be taken. The shared objects are made only once this lock is held.
    if (!instance_.TryLock())
        return instance_.Error().isEmpty() ? Result::SecondInstance
                                           : LockUnusable(instance_.Error());
    SharedObjects::Instance().Create();
    // The folder must exist before its own lock can be placed inside it.
    if (!Mailcore::DataFolders::MakeDataFolder())
        return Result::NoDataFolder;
    folderLock_ = std::make_unique<Platform::FolderInstanceLock>(
        Mailcore::DataFolders::Paths().DataFolder,
        QLatin1String(Mailcore::DataFolders::MainProgram));
    switch (folderLock_->Take()) {
    case Platform::FolderInstanceLock::State::Held:
    case Platform::FolderInstanceLock::State::NoFolder: // could not be made: said by the step
        break;
    case Platform::FolderInstanceLock::State::HeldElsewhere:
        return Result::SecondInstance;
    case Platform::FolderInstanceLock::State::Unusable:
        return LockUnusable(folderLock_->Error());
    }
    if (!Mailcore::DataFolders::InitDataFolders())
        return Result::NoDataFolder;
    const auto& paths = Mailcore::DataFolders::Paths();
    // A failed upgrade leaves old subjects that read as garbage: said, and with "/D" the end.
    QString unread;
    // The box is shown only when the upgrade failed and no record was left unread; an unread
    // record is told later among the refusals instead.
    if (!Mailcore::ErrorPolicy::Check(
            Mailcore::TemplateUpgrade(paths.psTemplatesPath, paths.psOptionsFile)
                .UpgradeTemplates(&unread),
            QStringLiteral("upgrade the templates in ") + paths.psTemplatesPath) &&
        unread.isEmpty())
        Platform::MessageBoxSeam::Show(
            Platform::MessageBoxSeam::Style::Exclamation, QLatin1String(AppTitle),
            u'\'' + paths.psTemplatesPath + u"' " +
                Mailcore::Tips::GetTip(QStringLiteral("TEMP_UPGRADE_FAILED")));
    // Adds why, a blank line and the named tip to the refusals; an empty why adds nothing, so only
    // real problems are shown.
    const auto refused = [this](const QString& why, const char* tip) {
        if (!why.isEmpty())
            refusals_ << why + QStringLiteral("\n\n") + Mailcore::Tips::GetTip(QLatin1String(tip));
    };
    refused(unread, "TEMP_RECORD_UNREAD");
    // The options are loaded before Unread is asked, so Unread can report on this load.
    Mailcore::Options::Shared().LoadAtStartup();
    refused(Mailcore::Options::Shared().Unread(), "OPTIONS_UNREAD");
    refused(Platform::StoredFile::Problem(paths.psSMTPFile, Platform::StoredFile::Kind::Record),
            "SMTP_FILE_UNREAD");
    // Run is returned even with refusals gathered; ShowRefusals shows them after the main window
    // is up.
    return Result::Run;
}

StartUp::Result StartUp::LockUnusable(const QString& error) {
    Platform::MessageBoxSeam::Show(
        Platform::MessageBoxSeam::Style::Critical, QLatin1String(AppTitle),
        QStringLiteral("Corvimo cannot start: it cannot take its lock ") + error);
    return Result::LockUnusable;
}

void StartUp::ShowSplash() {
    // The splash gets tim_Timer as its tick. Painted is queued, so Prepare runs after the paint
    // has returned and the splash is already on screen.
    splash_ = new frmPubSplash([this] { tim_Timer(); });
    connect(splash_, &frmPubSplash::Painted, this, &StartUp::Prepare, Qt::QueuedConnection);
    splash_->show();
}

void StartUp::Prepare() {
    // The tick may have come first and made the main window itself.
    if (main_)
        return;
    // Whatever the default body, so the run's first rich body does not wait for WebEngine.
    if (!editor_)
        pageAhead_ = std::make_unique<EditorPage>(this);
    MakeMain();
}

void StartUp::MakeMain() {
    // The wrapping factory hands the prepared page to the first editor it makes and moves it out
    // of pageAhead_.
    HtmlEditorFactory editor = editor_;
    if (pageAhead_)
        editor = [this](QWidget* host) {
            const std::unique_ptr<EditorPage> page = std::move(pageAhead_);
            return WebHtmlEditor::InHostOnPage(host, page.get());
        };
    main_ = std::make_unique<frmPubMain>(tray_, editor);
    // opener_ is read at each request, so a later SetOpener also applies to a window that already
    // exists.
    connect(main_.get(), &frmPubMain::OpenRequested, this,
            [this](const QString& target) { opener_(target); });
}

void StartUp::tim_Timer() {
    // A first option of "Last" keeps the saved window position. pblnRestorePos stays set only
    // while the window is shown, and ShowMain clears it.
    restorePos_ = Mailcore::Options::Shared().psOtherOpt[0] == QStringLiteral("Last");
    if (restorePos_)
        pblnRestorePos = true;
    // The tick can come before Prepare has made the window.
    if (!main_)
        MakeMain();
    // The load goes on once the update check has its answer; the splash stays up meanwhile.
    connect(main_.get(), &frmPubMain::Loaded, this, &StartUp::ShowMain, Qt::SingleShotConnection);
    main_->Form_Load();
}

void StartUp::ShowMain() {
    if (main_->Ended()) {
        // The user took the update offer: the program ends here, the scheduler untouched.
        if (splash_)
            splash_->close();
        // Only Ended is emitted on this path: no Finished, no progress window and no scheduler
        // restart.
        Q_EMIT Ended();
        return;
    }
    // The window is fitted to the screen only when the saved position is not kept.
    if (!restorePos_)
        main_->FitToScreen();
    main_->show();
    // The progress window is shown and then hidden, so it exists as a window before the main
    // window is given it and its label.
    progress_ = std::make_unique<frmPubProgress>();
    progress_->show();
    progress_->setVisible(false);
    main_->SetProgressWindow(progress_.get(), progress_->lblQty());
    main_->timPos()->setInterval(PositionInterval());
    main_->timPos()->start();
    // The window is up meanwhile: a scheduler that is sending finishes its message first.
    main_->Scheduler().Restart(programFolder_, SchedulerRestart::Arguments(commandLine_));
    if (restorePos_)
        pblnRestorePos = false;
    if (splash_) {
        splash_->close();
        // The splash is deleted later because its own tick may still be running further up the
        // stack.
        splash_->deleteLater();
    }
    Q_EMIT Finished();
    if (!refusals_.isEmpty())
        QTimer::singleShot(0, this, &StartUp::ShowRefusals);
}

void StartUp::ShowRefusals() {
    // refusals_ is emptied first, so each refusal is shown once.
    const QStringList refusals = std::exchange(refusals_, {});
    for (const QString& text : refusals)
        Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Exclamation,
                                       QLatin1String(AppTitle), text);
}

} // namespace Tavrel
