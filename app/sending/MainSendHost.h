#pragma once

#include "app/sending/GuiRequests.h"
#include "mailcore/sending/SendHost.h"

#include "platform/securesocket/WaitCut.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class QObject;

namespace Tavrel {

class DialogOpener;
class MainWindowServices;
class frmPubProgress;

// The main window's part in a manual send, used by the send's worker thread: it reads the
// subject and the body from the window at each turn, answers with boxes, puts the focus on a
// refused field, stores the recipients in the input prompts, shows the progress window and the
// sending text in status panel 1. Everything of the window goes by queued requests to the GUI
// thread; the worker waits for the answers it needs, the window never waits for the worker.
class MainSendHost : public Mailcore::SendHost {
public:
    // After a stop, how long a message in hand may wait for its server's next answer: one that
    // answers in time finishes, one that is silent is given up.
    static constexpr std::chrono::seconds StopGrace{5};

    // gui: an object of the GUI thread that outlives the worker.
    // content: the body as the window gave it when the send began.
    MainSendHost(MainWindowServices& main, DialogOpener& dialogs, frmPubProgress& progress,
                 QObject* gui, QString content);

    QString Mode() const override { return QStringLiteral("M"); }
    QString Subject() override;
    // The plain body from utbContent, the rich one as the HTML editor's whole document. When
    // the editor does not answer, the body read last stays and the run stops before its next
    // recipient.
    QString Content() override;
    void ShowMessage(Style style, const QString& text) override;
    void ShowOptions(OptionsTab tab) override;
    void Focus(Field field) override;
    void RecipientsUsed() override;
    Mailcore::ProgressView& Progress() override { return progressRequests_; }
    void SetStatusText(const QString& text) override;
    // The window runs its own events: nothing to let through here.
    void ProcessEvents() override {}
    bool StopRequested() const override;
    void ClearStop() override;
    std::shared_ptr<const Platform::WaitCut> WaitCut() const override { return cut_; }
    Mailcore::SendSettings Settings() override;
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

private:
    void StopBeforeNext();

    class ProgressRequests : public Mailcore::ProgressView {
    public:
        ProgressRequests(const GuiRequests& requests, frmPubProgress& progress)
            : requests_(requests), progress_(progress) {}
        bool IsShown() const override;
        void SetShown(bool shown) override;
        void SetCount(const QString& text) override;
        void SetStep(const QString& text) override;

    private:
        const GuiRequests& requests_;
        frmPubProgress& progress_;
    };

    MainWindowServices& main_;
    DialogOpener& dialogs_;
    GuiRequests requests_;
    ProgressRequests progressRequests_;
    mutable std::mutex stopMutex_;
    std::condition_variable stopAsked_;
    bool stop_ = false;
    const std::shared_ptr<Platform::WaitCut> cut_ = std::make_shared<Platform::WaitCut>(StopGrace);
    // The last answers, kept for a turn that finds the window gone.
    QString subject_;
    QString content_;
    Mailcore::SendSettings settings_;
};

} // namespace Tavrel
