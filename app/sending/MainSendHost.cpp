#include "app/sending/MainSendHost.h"

#include "app/DialogOpener.h"
#include "app/MainWindowServices.h"
#include "app/Version.h"
#include "app/sending/frmPubProgress.h"

#include <chrono>

namespace Tavrel {

MainSendHost::MainSendHost(MainWindowServices& main, DialogOpener& dialogs,
                           frmPubProgress& progress, QObject* gui, QString content)
    : main_(main), dialogs_(dialogs), requests_(gui), progressRequests_(requests_, progress),
      content_(std::move(content)) {}

QString MainSendHost::Subject() {
    subject_ = requests_.Ask<QString>([this] { return main_.SubjectText(); }, subject_);
    return subject_;
}

QString MainSendHost::Content() {
    // The editor answers from the window's event loop, which goes on meanwhile.
    const auto body = requests_.AskUntilDone<std::optional<QString>>(
        [this](std::function<void(std::optional<QString>)> answer) {
            main_.ReadBody(
                [answer = std::move(answer)](const std::optional<QString>& html) { answer(html); });
        },
        content_);
    if (body) {
        content_ = *body;
        return content_;
    }
    RequestStop();
    ShowMessage(Style::Exclamation,
                QStringLiteral("The editor did not answer: the send stops before the next "
                               "recipient; the message body is kept as it was."));
    return content_;
}

// The run goes on when the box is closed, as after any box.
void MainSendHost::ShowMessage(Style style, const QString& text) {
    requests_.Run(
        [style, text] { Platform::MessageBoxSeam::Show(style, QLatin1String(AppTitle), text); });
}

MainSendHost::Resume MainSendHost::AskResume(const QString& question) {
    return requests_.Ask<Resume>(
        [question] {
            switch (Platform::MessageBoxSeam::Show(Style::YesNoCancel, QLatin1String(AppTitle),
                                                   question)) {
            case Platform::MessageBoxSeam::Answer::Yes:
                return Resume::TakeUp;
            case Platform::MessageBoxSeam::Answer::No:
                return Resume::SendToAll;
            default:
                return Resume::SendNothing;
            }
        },
        Resume::SendNothing);
}

bool MainSendHost::SendUnseenFiles(const QString& question) {
    return requests_.Ask<bool>(
        [question] {
            return Platform::MessageBoxSeam::Show(Style::YesNo, QLatin1String(AppTitle),
                                                  question) ==
                   Platform::MessageBoxSeam::Answer::Yes;
        },
        false);
}

void MainSendHost::ShowOptions(OptionsTab tab) {
    requests_.Run([this, tab] { dialogs_.Show(Dialog::Options, int(tab)); });
}

void MainSendHost::Focus(Field field) {
    requests_.Tell([this, field] { main_.FocusField(field); });
}

void MainSendHost::RecipientsUsed() {
    requests_.Tell([this] {
        main_.upsSavePrompts();
        main_.upsReadPrompts();
    });
}

void MainSendHost::SetStatusText(const QString& text) {
    requests_.Tell([this, text] { main_.SetStatusText(text); });
}

// The loaded options belong to the GUI thread, which changes them when the options are saved.
Mailcore::SendSettings MainSendHost::Settings() {
    settings_ = requests_.Ask<Mailcore::SendSettings>(
        [] { return Mailcore::SendSettings::FromOptions(); }, settings_);
    return settings_;
}

bool MainSendHost::StopRequested() const {
    const std::lock_guard lock(stopMutex_);
    return stop_;
}

void MainSendHost::ClearStop() {
    const std::lock_guard lock(stopMutex_);
    stop_ = false;
}

void MainSendHost::RequestStop() {
    const std::lock_guard lock(stopMutex_);
    stop_ = true;
    stopAsked_.notify_all();
}

void MainSendHost::Abandon() {
    RequestStop();
    requests_.Abandon();
}

void MainSendHost::Wait(int milliseconds) {
    std::unique_lock lock(stopMutex_);
    stopAsked_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stop_; });
}

bool MainSendHost::ProgressRequests::IsShown() const {
    return requests_.Ask<bool>([this] { return progress_.IsShown(); }, false);
}

void MainSendHost::ProgressRequests::SetShown(bool shown) {
    requests_.Tell([this, shown] { progress_.SetShown(shown); });
}

void MainSendHost::ProgressRequests::SetCount(const QString& text) {
    requests_.Tell([this, text] { progress_.SetCount(text); });
}

void MainSendHost::ProgressRequests::SetStep(const QString& text) {
    requests_.Tell([this, text] { progress_.SetStep(text); });
}

} // namespace Tavrel
