// Tavrel, the main program: composes and sends mail and keeps the scheduler running.
#include "app/Version.h"
#include "app/shell/StartUp.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/Tips.h"
#include "platform/process/CoreDumpGuard.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/TerminationSignal.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char* argv[]) {
    Platform::CoreDumpGuard::Apply();
    // The rich body's editor runs on WebEngine: it needs shared OpenGL contexts before the
    // application exists, and its sandbox cannot run as root.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList commandLine = app.arguments().mid(1);
    Mailcore::ErrorPolicy::Init(commandLine);
    Mailcore::ErrorPolicy::SetReporter([](const QString& report) {
        Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Critical,
                                       QLatin1String(Tavrel::AppTitle), report);
    });

    // One running main program per user.
    Platform::InstanceLock instance(QStringLiteral("tavrel"), QString());
    Tavrel::StartUp startUp(commandLine, QCoreApplication::applicationDirPath(), instance);
    switch (startUp.Form_Initialize()) {
    case Tavrel::StartUp::Result::SecondInstance:
        return 0;
    case Tavrel::StartUp::Result::LockUnusable:
        return 1;
    case Tavrel::StartUp::Result::NoDataFolder:
        Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Critical,
                                       QLatin1String(Tavrel::AppTitle),
                                       Mailcore::Tips::GetTip(QStringLiteral("NO_DATA_FOLDER")));
        return 1;
    case Tavrel::StartUp::Result::Run:
        break;
    }

    Platform::TerminationSignal terminate;
    // Until the main window runs, a session end finds nothing to keep: the program just ends.
    const auto early = QObject::connect(&terminate, &Platform::TerminationSignal::Received, &app,
                                        [] { QCoreApplication::exit(0); });
    QObject::connect(&startUp, &Tavrel::StartUp::Finished, &app, [&] {
        QObject::disconnect(early);
        Tavrel::frmPubMain* main = startUp.Main();
        QObject::connect(main, &Tavrel::frmPubMain::Unloaded, &app, &QApplication::quit);
        main->WatchSessionEnd(terminate);
    });
    QObject::connect(&startUp, &Tavrel::StartUp::Ended, &app, &QApplication::quit);
    startUp.ShowSplash();
    // A session end seen while the splash was made came before any event loop could end.
    if (Platform::TerminationSignal::Requested())
        return 0;
    return app.exec();
}
