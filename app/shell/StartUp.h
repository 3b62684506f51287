#pragma once

#include "app/editor/HtmlEditor.h"
#include "app/shell/frmPubSplash.h"
#include <QObject>

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace Platform {
class FolderInstanceLock;
class InstanceLock;
} // namespace Platform

namespace Tavrel {

class EditorPage;
class TrayIcon;
class frmPubMain;
class frmPubProgress;

// The program's start: the checks and shared set-up before any window, then the splash, whose
// tick shows the main window, loads the progress window hidden and restarts the scheduler.
class StartUp : public QObject {
    Q_OBJECT
public:
    enum class Result { Run, SecondInstance, LockUnusable, NoDataFolder };

    // commandLine: the arguments without the program name. programFolder holds the scheduler.
    // tray and editor: as the main window takes them.
    StartUp(QStringList commandLine, QString programFolder, Platform::InstanceLock& instance,
            TrayIcon* tray = nullptr, HtmlEditorFactory editor = {});
    ~StartUp() override;

    // One running copy per user (the lock it is given) and per data folder, however the folder
    // is reached (a lock in the folder, taken once it is made and before anything in it is
    // touched).
    Result Form_Initialize();
    // Shows the splash; its first tick runs tim_Timer. Once the splash is drawn the main window
    // is made, not yet loaded, and with the real editor WebEngine starts on the editor's page,
    // whatever the default body: the tick, and the run's first rich body, find both ready.
    void ShowSplash();
    void tim_Timer();

    // How the main window's pages, drafts and files are opened; the desktop's programs unless a
    // test records them.
    void SetOpener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }

    frmPubMain* Main() const { return main_.get(); }
    frmPubProgress* Progress() const { return progress_.get(); }
    frmPubSplash* Splash() const { return splash_; }

Q_SIGNALS:
    // The start-up has run to its end and the splash is gone.
    void Finished();
    // The user took the update offer while the main window loaded: the program ends now.
    void Ended();

private:
    void Prepare();
    void MakeMain();
    // The tick's steps after the main window's load.
    void ShowMain();
    // The files the start could not read, told once the window is up, so the start never stops
    // at them.
    void ShowRefusals();
    // Says in a box that the lock cannot be taken: not another copy, and the user would
    // otherwise never know why the program does not start.
    static Result LockUnusable(const QString& error);

    QStringList commandLine_;
    QString programFolder_;
    Platform::InstanceLock& instance_;
    std::unique_ptr<Platform::FolderInstanceLock> folderLock_;
    TrayIcon* tray_;
    HtmlEditorFactory editor_;
    std::unique_ptr<frmPubMain> main_;
    std::unique_ptr<frmPubProgress> progress_;
    QPointer<frmPubSplash> splash_;
    std::unique_ptr<EditorPage> pageAhead_;
    std::function<void(const QString&)> opener_;
    bool restorePos_ = false;
    QStringList refusals_;
};

} // namespace Tavrel
