#include "app/sending/MainSendHost.h"

#include "app/sending/frmPubProgress.h"
#include "app/shell/Version.h"
#include "app/shell/frmPubMain.h"
#include "unitext/UniText.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace Tavrel {

MainSendHost::MainSendHost(frmPubMain& main, frmPubProgress& progress)
    : main_(main), progress_(progress) {
    QObject::connect(&progress_, &frmPubProgress::Cancelled, &main_, [this] { stop_ = true; });
}

QString MainSendHost::Subject() {
    return main_.Controls().utbSubject->Text();
}

QString MainSendHost::Content() {
    return main_.Message().Body();
}

void MainSendHost::ShowMessage(Style style, const QString& text) {
    Platform::MessageBoxSeam::Show(style, QLatin1String(AppTitle), text);
}

void MainSendHost::ShowOptions(OptionsTab tab) {
    main_.Dialogs().Show(Dialog::Options, int(tab));
}

void MainSendHost::Focus(Field field) {
    MainControls& controls = main_.Controls();
    switch (field) {
    case Field::Sender:
        controls.cbb[0]->setFocus();
        break;
    case Field::ReplyTo:
        controls.cbb[1]->setFocus();
        break;
    case Field::To:
    case Field::CC:
    case Field::BCC:
        controls.txt[int(field) - int(Field::To)]->setFocus();
        break;
    }
}

void MainSendHost::RecipientsUsed() {
    main_.upsSavePrompts();
    main_.upsReadPrompts();
}

Mailcore::ProgressView& MainSendHost::Progress() {
    return progress_;
}

void MainSendHost::SetStatusText(const QString& text) {
    main_.Panel(1)->setText(text);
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
