/*
 * Receives the SMTP object's error and progress reports during a send and routes them by the
 * host's mode: errors go to the log and, when shown in manual mode, to a critical box; progress
 * goes to the progress window except in automatic mode.
 */
#include "mailcore/sending/SendEvents.h"

#include "mailcore/sending/SendLog.h"

namespace Mailcore {

SendEvents::SendEvents(SendHost& host, QString logsPath)
    : host_(host), logsPath_(std::move(logsPath)) {}

void SendEvents::psmt_Error(const QString& errDesc, bool shown) {
    // A blank error is dropped entirely, neither logged nor shown.
    if (errDesc.trimmed().isEmpty())
        return;
    SendLog::Current(logsPath_).Append(QStringLiteral("Error: "), errDesc);
    if (shown && host_.Mode() == u"M")
        host_.ShowMessage(SendHost::Style::Critical, errDesc);
}

void SendEvents::psmt_Progress(const QString& progDesc) {
    if (host_.Mode() == u"A")
        return;
    ProgressView& progress = host_.Progress();
    if (!progress.IsShown())
        progress.SetShown(true);
    progress.SetStep(progDesc);
}

} // namespace Mailcore
