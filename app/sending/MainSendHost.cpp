/*
 * Works for a manual send's worker thread. Subject and body come from shared Texts, which the
 * window refreshes without the worker waiting. Boxes and questions go through GuiRequests and
 * block the worker. Focus, status text and text refreshes are queued with Tell. A stop is a flag
 * under stopMutex_ with a condition variable, so Wait ends early. RequestStop also cuts socket
 * waits through cut_. The input prompts are written by an async task that FinishWrites joins.
 */
#include "app/sending/MainSendHost.h"

#include "app/DialogOpener.h"
#include "app/MainWindowServices.h"
#include "app/Version.h"
#include "app/sending/frmPubProgress.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/InputPrompts.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace Tavrel {

MainSendHost::MainSendHost(MainWindowServices& main, DialogOpener& dialogs,
                           frmPubProgress& progress, QObject* gui,
                           const Mailcore::MessageFields& fields)
    : main_(main), dialogs_(dialogs), requests_(gui), progress_(progress),
      settings_(Mailcore::SendSettings::FromOptions()), recipients_{fields.To, fields.CC,
                                                                    fields.BCC},
      message_(main.MessageNumber()),
      texts_(std::make_shared<Texts>(fields.Subject, fields.Content)) {}

// Whatever the GUI thread last stored; only Content starts a new refresh.
QString MainSendHost::Subject() {
    const std::lock_guard lock(texts_->mutex);
    return texts_->subject;
}

QString MainSendHost::Content() {
    QString content;
    bool silent = false;
    {
        const std::lock_guard lock(texts_->mutex);
        content = texts_->content;
        // Taken and cleared under one lock, so one editor silence gives exactly one stop and one
        // box.
        silent = std::exchange(texts_->silent, false);
    }
    // The refresh asked for here reaches later calls only; this call returns the body read before
    // it.
    AskTexts();
    if (silent) {
        StopBeforeNext();
        ShowMessage(Style::Exclamation,
                    QStringLiteral("The editor did not answer: the send stops before the next "
                                   "recipient; the message body is kept as it was."));
    }
    return content;
}

// At most as often as the progress window is shown: the window's thread is not woken for each
// message of a fast run. The answers go to texts that outlive this host, since the editor may
// answer after the run has ended.
void MainSendHost::AskTexts() {
    // With IntervalMs 200, a call 150 ms after the last ask returns without asking.
    if (sinceAsked_.isValid() && sinceAsked_.elapsed() < ProgressPost::IntervalMs)
        return;
    // Only one request may be pending. The GUI side clears asked on each of its paths, which lets
    // the next ask through.
    if (texts_->asked.exchange(true))
        return;
    sinceAsked_.start();
    requests_.Tell([&main = main_, texts = texts_, message = message_] {
        const auto same = [&main, message] {
            return main.MessageNumber() == message;
        };
        // The window already holds another message, so the texts are kept as they were.
        if (!same()) {
            texts->asked = false;
            return;
        }
        const QString subject = main.SubjectText();
        main.ReadBody([texts, subject, same](const std::optional<QString>& body) {
            const std::lock_guard lock(texts->mutex);
            // Checked again when the body arrives, since ReadBody may answer after the window has
            // changed message.
            if (!same()) {
                texts->asked = false;
                return;
            }
            texts->subject = subject;
            // No body: the old content stays and silent is set, which the next Content call turns
            // into a stop and a box.
            if (body)
                texts->content = *body;
            else
                texts->silent = true;
            texts->asked = false;
        });
    });
}

bool MainSendHost::RunShown(std::function<void()> call) {
    return requests_.Run([this, call = std::move(call)] {
        // Flushed first, so the box comes up over the progress window's latest state.
        progress_.Flush();
        call();
    });
}

// The run goes on when the box is closed, as after any box.
void MainSendHost::ShowMessage(Style style, const QString& text) {
    RunShown(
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
                // Cancel, or any other answer, gives SendNothing; an abandoned request falls back
                // to SendNothing too.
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
    RunShown([this, tab] { dialogs_.Show(Dialog::Options, int(tab)); });
}

void MainSendHost::Focus(Field field) {
    requests_.Tell([this, field] { main_.FocusField(field); });
}

void MainSendHost::RecipientsUsed() {
    const auto write = [this] {
        Mailcore::InputPrompts(Mailcore::DataFolders::Paths().psPromptsFile)
            .SavePrompts(recipients_);
        requests_.Tell([this] { main_.upsReadPrompts(); });
    };
    try {
        // The write runs beside the send; promptsWritten_ keeps its future for FinishWrites.
        promptsWritten_ = std::async(std::launch::async, write);
    } catch (const std::system_error&) { // no thread to be had: written here
        write();
    }
}

void MainSendHost::FinishWrites() {
    // Not valid when RecipientsUsed never ran; then there is nothing to wait for.
    if (promptsWritten_.valid())
        promptsWritten_.wait();
}

void MainSendHost::SetStatusText(const QString& text) {
    requests_.Tell([this, text] { main_.SetStatusText(text); });
}

bool MainSendHost::StopRequested() const {
    const std::lock_guard lock(stopMutex_);
    return stop_;
}

void MainSendHost::ClearStop() {
    const std::lock_guard lock(stopMutex_);
    // Only the flag is cleared; the WaitCut set by RequestStop is not reset here.
    stop_ = false;
}

void MainSendHost::StopBeforeNext() {
    const std::lock_guard lock(stopMutex_);
    stop_ = true;
    // Wakes a Wait under way, so the pause ends at once.
    stopAsked_.notify_all();
}

void MainSendHost::RequestStop() {
    StopBeforeNext();
    // Server waits are cut to StopGrace, the value cut_ was built with.
    cut_->Cut();
}

void MainSendHost::Abandon() {
    RequestStop();
    // The stop is set before the release, so a worker freed from its wait finds it already
    // stopped.
    requests_.Abandon();
}

void MainSendHost::Wait(int milliseconds) {
    std::unique_lock lock(stopMutex_);
    // The predicate also returns at once when the stop was set before the wait began.
    stopAsked_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stop_; });
}

} // namespace Tavrel
