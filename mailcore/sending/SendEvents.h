#pragma once

#include "mailcore/sending/SendHost.h"

#include <QString>

namespace Mailcore {

// The handlers of the SMTP object's events during a send: errors go to the month's log (the
// month current when they happen) and, in a manual send, to a critical box; step reports go
// to the progress window.
class SendEvents {
public:
    SendEvents(SendHost& host, QString logsPath);

    // shown: a manual send also shows it in a box.
    void psmt_Error(const QString& errDesc, bool shown = true);
    void psmt_Progress(const QString& progDesc);

private:
    SendHost& host_;
    QString logsPath_;
};

} // namespace Mailcore
