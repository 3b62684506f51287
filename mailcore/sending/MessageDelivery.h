#pragma once

#include "mailcore/sending/SendHost.h"
#include "mailcore/sending/SendJournal.h"
#include "mailcore/sending/SendLog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Qpx {
class Contacts;
class Message;
class SMTP;
} // namespace Qpx

namespace Mailcore {

class MacroExpander;

// The delivery of a built message, alike in both programs: the bulk send, the one-by-one loop
// with a pause and a fresh connection before each recipient, and its summary. What differs
// between the programs (boxes, progress window, event pump, stop request, settings, pause)
// goes through the host. With a journal, a run that was cut off takes up where it stopped: a
// recipient served before is not sent to again, a bulk message handed over is not sent again.
class MessageDelivery {
public:
    // Puts a new connection into the slot, set up with the settings read for the next message.
    // Its result is not looked at: a failed connection shows as a failed send.
    using Reconnect = std::function<void(const SendSettings& settings)>;
    // Sets the message's subject and content back before each one-by-one message, undoing the
    // previous recipient's macros.
    using Restore = std::function<void(Qpx::Message& msg)>;

    struct Tally {
        int sent = 0;
        int total = 0;
        bool stopped = false;
    };

    // smtp holds the connected object; the steps disconnect it when they are done.
    MessageDelivery(SendHost& host, const SendLog& log, const MacroExpander& macros,
                    std::unique_ptr<Qpx::SMTP>& smtp, Reconnect reconnect, Restore restore,
                    SendJournal journal = SendJournal());

    // One message to all its recipients; true when the server accepted it.
    bool Bulk(Qpx::Message& msg) const;
    // One message per recipient of To, then CC, then BCC, each alone in To.
    Tally OneByOne(Qpx::Message& msg) const;

    // The server's last reply on one line, without the logon's credentials.
    static QString ReplyText(const Qpx::SMTP& smtp);

private:
    // Where a run takes up after an earlier one of its journal: the recipients (1-based) that
    // one served, their entries as sent or failed, and the last one it served.
    struct TakenUp {
        QList<bool> skip;
        QStringList sent;
        QStringList failed;
        QStringList unanswered;
        QString last;
    };
    TakenUp TakeUp(Qpx::Contacts& list) const;

    // After a refused send: logs why, with the server's reply (and the recipient it refused);
    // the line's text, empty when the server gave no reply (a broken connection).
    QString LogReason() const;
    // Sends msg with the journal told when its data ends and what the server answered.
    bool Send(Qpx::Message& msg, const QString& entry) const;
    void Summary(int total, const QStringList& sentList, const QStringList& failedList,
                 const QString& reason) const;

    SendHost& host_;
    const SendLog& log_;
    const MacroExpander& macros_;
    std::unique_ptr<Qpx::SMTP>& smtp_;
    Reconnect reconnect_;
    Restore restore_;
    SendJournal journal_;
};

} // namespace Mailcore
