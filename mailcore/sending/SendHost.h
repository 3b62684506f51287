#pragma once

#include "mailcore/sending/ProgressView.h"
#include "mailcore/sending/SendSettings.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QString>

#include <memory>

namespace Platform {
class WaitCut;
}

namespace Mailcore {

// Everything the send procedure reaches that differs between the main program and the
// scheduler: the window's texts and boxes, the progress window, the stop request, the
// event pump and the sending mode.
class SendHost {
public:
    using Style = Platform::MessageBoxSeam::Style;
    enum class Field { Sender, ReplyTo, To, CC, BCC };
    enum class OptionsTab { ProxyServers = 0, SmtpAccounts = 1 };
    // What a run does about an earlier run of the same message that stopped part way.
    enum class Resume { TakeUp, SendToAll, SendNothing };

    virtual ~SendHost() = default;

    // "M" for a manual send, "A" for an automatic one.
    virtual QString Mode() const = 0;

    // Read at the start and again before each one-by-one message, so an edit made during a
    // run reaches the later recipients. Content is the plain or the HTML body as chosen.
    virtual QString Subject() = 0;
    virtual QString Content() = 0;

    virtual void ShowMessage(Style style, const QString& text) = 0;
    // The options dialog, modal, after a check refused the proxy or the account.
    virtual void ShowOptions(OptionsTab tab) = 0;
    virtual void Focus(Field field) = 0;
    // The run's recipients are known: add the new ones to the input prompts.
    virtual void RecipientsUsed() = 0;

    virtual ProgressView& Progress() = 0;
    virtual void SetStatusText(const QString& text) = 0;

    // Lets waiting window events run once.
    virtual void ProcessEvents() = 0;
    virtual bool StopRequested() const = 0;
    // The message was taken away meanwhile, its template deleted with its journal: a journal
    // that can no longer be written is then no failure, as no run of it is taken up.
    virtual bool Withdrawn() const { return false; }
    virtual void ClearStop() = 0;
    // What shortens the run's waits on the server after a stop; none by default.
    virtual std::shared_ptr<const Platform::WaitCut> WaitCut() const { return {}; }

    // Read at the start and again before each one-by-one message; by default the main
    // program's loaded options. A host may give the settings it took when the run began.
    virtual SendSettings Settings();

    // The pause before a one-by-one message.
    virtual void Wait(int milliseconds);

    // Announces that pause; by default as the progress window's step, which waiting events
    // then paint.
    virtual void ShowPause(const QString& step);

    // An earlier run of the same message stopped part way: whether this one takes up after it,
    // sends to all recipients again or sends nothing. By default it takes up.
    virtual Resume AskResume(const QString& question);

    // Local files go out inline though they do not show in the body: whether to send them. By
    // default, with nobody to ask, they are sent and the log tells of them.
    virtual bool SendUnseenFiles(const QString& question);
};

} // namespace Mailcore
