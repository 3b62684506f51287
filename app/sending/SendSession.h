#pragma once

#include "mailcore/sending/MessageFields.h"
#include "mailcore/sending/SendProcedure.h"

#include <QObject>

#include <memory>

class QThread;

namespace Tavrel {

class DialogOpener;
class MainSendHost;
class MainWindowServices;
class frmPubProgress;

// The main window's manual send, run on a worker thread of its own: name look-up, connection,
// TLS and the dialogue never hold the window. It reaches the window only by queued requests,
// and ends with Finished on the GUI thread. Cancel in the progress window reaches the run at
// once.
class SendSession : public QObject {
    Q_OBJECT
public:
    SendSession(MainWindowServices& main, DialogOpener& dialogs, frmPubProgress& progress);
    // A run still going is stopped and abandoned, and waited for: it ends at its next request
    // to the window or its socket's time-out.
    ~SendSession() override;

    // From Start until Finished.
    bool Running() const { return thread_ != nullptr; }
    // Sends the message; while a run is going, says so in a box instead.
    void Start(const Mailcore::MessageFields& fields);
    // The run stops before its next recipient; a pause between messages ends at once, and a
    // silent server is given up after MainSendHost::StopGrace.
    void RequestStop();
    // As RequestStop, and the run asks nothing more: its boxes are not shown and its questions
    // take their safe answer.
    void Abandon();

Q_SIGNALS:
    void Finished(const Mailcore::SendProcedure::Result& result);

private:
    void Ended();

    MainWindowServices& main_;
    DialogOpener& dialogs_;
    frmPubProgress& progress_;
    std::unique_ptr<MainSendHost> host_;
    std::unique_ptr<Mailcore::SendProcedure> procedure_;
    QThread* thread_ = nullptr;
    Mailcore::SendProcedure::Result result_;
};

} // namespace Tavrel
