#pragma once

#include "app/sending/GuiRequests.h"
#include "app/sending/ProgressPost.h"
#include "mailcore/sending/MessageFields.h"
#include "mailcore/sending/SendHost.h"
#include "platform/securesocket/WaitCut.h"

#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

class QObject;

namespace Tavrel {

class DialogOpener;
class MainWindowServices;
class frmPubProgress;

// The main window's part in a manual send, used by the send's worker thread: it takes the
// subject and the body from the window at each turn, answers with boxes, puts the focus on a
// refused field, stores the recipients in the input prompts, shows the progress window and the
// sending text in status panel 1. Everything of the window goes by queued requests to the GUI
// thread, and the worker waits only for boxes and questions; the window never waits for the
// worker. Made on the GUI thread when the send begins, which is when the settings are read.
class MainSendHost : public Mailcore::SendHost {
public:
    // After a stop, how long a message in hand may wait for its server's next answer: one that
    // answers in time finishes, one that is silent is given up.
    static constexpr std::chrono::seconds StopGrace{5};

    // gui: an object of the GUI thread that outlives the worker.
    // fields: the message as the send was given it.
    MainSendHost(MainWindowServices& main, DialogOpener& dialogs, frmPubProgress& progress,
                 QObject* gui, const Mailcore::MessageFields& fields);

    QString Mode() const override { return QStringLiteral("M"); }
    // The subject and the body as the window last gave them: a read asks the window for them
    // again without waiting, at most every ProgressPost::IntervalMs, so an edit reaches the
    // later recipients; once the window holds another message (New, Open, a switch of body
    // format), the texts stay as they were. The body is the plain
    // one from utbContent or the rich one as the HTML editor's whole document; when the editor
    // does not answer, the body read last stays and the run stops before its next recipient.
    QString Subject() override;
    QString Content() override;
    void ShowMessage(Style style, const QString& text) override;
    void ShowOptions(OptionsTab tab) override;
    void Focus(Field field) override;
    // Written in one append beside the run, so that the first message does not wait for the
    // write's sync; the window then reads the file again.
    void RecipientsUsed() override;
    Mailcore::ProgressView& Progress() override { return progress_; }
    void SetStatusText(const QString& text) override;
    // The window runs its own events: nothing to let through here.
    void ProcessEvents() override {}
    bool StopRequested() const override;
    void ClearStop() override;
    std::shared_ptr<const Platform::WaitCut> WaitCut() const override { return cut_; }
    // As they were when the send began.
    Mailcore::SendSettings Settings() override { return settings_; }
    // The pause between one-by-one messages, cut short by a stop request.
    void Wait(int milliseconds) override;
    // A Yes/No/Cancel box: Yes takes up, No sends to all, anything else sends nothing.
    Resume AskResume(const QString& question) override;
    // A Yes/No box; anything but Yes sends nothing.
    bool SendUnseenFiles(const QString& question) override;

    // From the GUI thread, as Cancel and Exit do: the run stops before its next recipient, a
    // pause under way ends at once, and no wait on the server lasts longer than StopGrace.
    void RequestStop();
    // From the GUI thread when the window goes: the run stops and waits for no answer any more.
    void Abandon();
    // From the GUI thread when the run has ended: the progress window shows its last state.
    void ShowProgress() { progress_.Flush(); }
    // Worker, once the run has ended: waits until the input prompts are written.
    void FinishWrites();

private:
    void StopBeforeNext();
    // Runs call on the GUI thread once the progress window shows what the run set, and waits.
    bool RunShown(std::function<void()> call);
    // Worker: has the GUI thread read the subject and the body again, unless it is already asked.
    void AskTexts();

    MainWindowServices& main_;
    DialogOpener& dialogs_;
    GuiRequests requests_;
    ProgressPost progress_;
    const Mailcore::SendSettings settings_;
    const QStringList recipients_;
    // The window's message that this send was given.
    const quint64 message_;
    mutable std::mutex stopMutex_;
    std::condition_variable stopAsked_;
    bool stop_ = false;
    const std::shared_ptr<Platform::WaitCut> cut_ = std::make_shared<Platform::WaitCut>(StopGrace);
    // The window's last answers, written on the GUI thread.
    struct Texts {
        Texts(QString subject, QString content)
            : subject(std::move(subject)), content(std::move(content)) {}
        std::mutex mutex;
        QString subject;
        QString content;
        bool silent = false; // the editor did not answer
        std::atomic<bool> asked{false};
    };
    const std::shared_ptr<Texts> texts_;
    QElapsedTimer sinceAsked_; // worker only
    std::future<void> promptsWritten_;
};

} // namespace Tavrel
