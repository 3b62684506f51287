#include "app/sending/MainSendHost.h"

#include "app/DialogOpener.h"
#include "app/MainWindowServices.h"
#include "app/Version.h"
#include "app/sending/frmPubProgress.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace Tavrel {

MainSendHost::MainSendHost(MainWindowServices& main, DialogOpener& dialogs,
                           frmPubProgress& progress)
    : main_(main), dialogs_(dialogs), progress_(progress) {
    QObject::connect(&progress_, &frmPubProgress::Cancelled, main_.Window(),
                     [this] { stop_ = true; });
}

QString MainSendHost::Subject() {
    return main_.SubjectText();
}

QString MainSendHost::Content() {
    return main_.BodyText();
}

void MainSendHost::ShowMessage(Style style, const QString& text) {
    Platform::MessageBoxSeam::Show(style, QLatin1String(AppTitle), text);
}

MainSendHost::Resume MainSendHost::AskResume(const QString& question) {
    switch (Platform::MessageBoxSeam::Show(Style::YesNoCancel, QLatin1String(AppTitle), question)) {
    case Platform::MessageBoxSeam::Answer::Yes:
        return Resume::TakeUp;
    case Platform::MessageBoxSeam::Answer::No:
        return Resume::SendToAll;
    default:
        return Resume::SendNothing;
    }
}

bool MainSendHost::SendUnseenFiles(const QString& question) {
    return Platform::MessageBoxSeam::Show(Style::YesNo, QLatin1String(AppTitle), question) ==
           Platform::MessageBoxSeam::Answer::Yes;
}

void MainSendHost::ShowOptions(OptionsTab tab) {
    dialogs_.Show(Dialog::Options, int(tab));
}

void MainSendHost::Focus(Field field) {
    main_.FocusField(field);
}

void MainSendHost::RecipientsUsed() {
    main_.upsSavePrompts();
    main_.upsReadPrompts();
}

Mailcore::ProgressView& MainSendHost::Progress() {
    return progress_;
}

void MainSendHost::SetStatusText(const QString& text) {
    main_.SetStatusText(text);
}

void MainSendHost::ProcessEvents() {
    QApplication::processEvents();
}

void MainSendHost::Wait(int milliseconds) {
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace Tavrel
