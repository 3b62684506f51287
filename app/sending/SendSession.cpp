/*
 * Runs one manual send at a time. Start builds the host, the procedure and a QThread that runs the
 * procedure and then waits for the prompt writes. The thread's finished signal is queued to Ended
 * on the GUI thread, which drops everything and emits Finished. The destructor abandons a run
 * still going and joins its thread.
 */
#include "app/sending/SendSession.h"

#include "app/Version.h"
#include "app/sending/MainSendHost.h"
#include "app/sending/frmPubProgress.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QThread>

namespace Tavrel {

SendSession::SendSession(MainWindowServices& main, DialogOpener& dialogs, frmPubProgress& progress)
    : main_(main), dialogs_(dialogs), progress_(progress) {
    connect(&progress_, &frmPubProgress::Cancelled, this, &SendSession::RequestStop);
}

SendSession::~SendSession() {
    if (!thread_)
        return;
    // Abandon frees a worker blocked on the GUI thread, which cannot answer while this destructor
    // waits.
    host_->Abandon();
    thread_->wait();
    delete thread_;
}

void SendSession::Start(const Mailcore::MessageFields& fields) {
    if (Running()) {
        Platform::MessageBoxSeam::Show(Platform::MessageBoxSeam::Style::Information,
                                       QLatin1String(AppTitle),
                                       Mailcore::Tips::GetTip(QStringLiteral("OTHER_RUN")));
        return;
    }
    // The session itself is the GUI object that requests are queued to.
    host_ = std::make_unique<MainSendHost>(main_, dialogs_, progress_, this, fields);
    procedure_ = std::make_unique<Mailcore::SendProcedure>(*host_);
    thread_ = QThread::create([this, fields] {
        // result_ is written only here and read in Ended, after the thread has finished.
        result_ = procedure_->Run(fields);
        host_->FinishWrites();
    });
    thread_->setObjectName(QStringLiteral("send"));
    // Queued: every request the run made before it ended is served first.
    connect(thread_, &QThread::finished, this, &SendSession::Ended, Qt::QueuedConnection);
    thread_->start();
}

void SendSession::RequestStop() {
    if (host_)
        host_->RequestStop();
}

void SendSession::Abandon() {
    if (host_)
        host_->Abandon();
}

void SendSession::Ended() {
    // The thread has left its run; its object goes once it has wound up.
    thread_->deleteLater();
    thread_ = nullptr;
    // Runs before the host goes, so the progress window shows the run's last state.
    host_->ShowProgress();
    // Reset before the host, since the procedure was built on *host_.
    procedure_.reset();
    host_.reset();
    Q_EMIT Finished(result_);
}

} // namespace Tavrel
