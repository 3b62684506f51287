#pragma once

#include "mailcore/sending/SendHost.h"
#include "mailcore/sending/SendJournal.h"
#include "mailcore/sending/SendLog.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Qpx {
class Contacts;
class Message;
class SMTP;
} // namespace Qpx

namespace Mailcore {

class MacroExpander;

// The delivery of a built message, alike in both programs: the bulk send, the one-by-one loop
// with a pause and a fresh connection before each recipient, and its summary. What differs
// between the programs (boxes, progress window, event pump, stop request, settings, pause,
// the question whether to take up a stopped run) goes through the host. With a journal, a run
// that was cut off takes up where it stopped: a recipient served before is not sent to again, a
// bulk message handed over is not sent again. The journal and the log are preconditions: a run
// that cannot write them sends nothing more and says why.
class MessageDelivery {
public:
    // Puts a new connection into the slot, set up with the settings read for the next message.
    // Its result is not looked at: a failed connection shows as a failed send.
    using Reconnect = std::function<void(const SendSettings& settings)>;
    // Sets the message's subject and content back before each one-by-one message, undoing the
    // previous recipient's macros.
    using Restore = std::function<void(Qpx::Message& msg)>;

    struct Tally {
        int sent = 0;   // accepted, by the earlier run this one took up too
        int before = 0; // of sent: accepted by that earlier run
        int total = 0;
        bool stopped = false;
        // Why the run ended early or its end is not on record: the journal or the log could
        // not be written, or a journal there could not be read. Empty when all went well.
        QString failure;
    };

    // smtp holds the connected object; the steps disconnect it when they are done.
    MessageDelivery(SendHost& host, const SendLog& log, const MacroExpander& macros,
                    std::unique_ptr<Qpx::SMTP>& smtp, Reconnect reconnect, Restore restore,
                    SendJournal journal = SendJournal());

    // One message to all its recipients; sent is 1 when the server accepted it.
    Tally Bulk(Qpx::Message& msg) const;
    // One message per recipient of To, then CC, then BCC, each alone in To.
    Tally OneByOne(Qpx::Message& msg) const;

    // The server's last reply on one line, without the logon's credentials.
    static QString ReplyText(const Qpx::SMTP& smtp);

private:
    // Where a run takes up after an earlier one of its journal: the recipients (1-based) that
    // one served, their entries as sent or failed, and the last one it served.
    struct TakenUp {
        explicit TakenUp(int count) : skip(count + 1, false) {}
        QList<bool> skip;
        QStringList sent;
        QStringList failed;
        QStringList unanswered;
        QString last;
        QDateTime written;
        int Served() const { return int(sent.size() + failed.size()); }
    };
    TakenUp TakeUp(Qpx::Contacts& list) const;
    // Where this run starts: after what an earlier, stopped run served, or from the first
    // recipient, as the host answers; nothing when it answers to send nothing.
    std::optional<TakenUp> StartPoint(Qpx::Contacts& list) const;
    // The journal's record, or none when it tells of a finished run, which is removed.
    SendJournal::Record Earlier() const;

    // Cut and CutUnanswered: a wait on the server was cut after a stop, before or after the
    // journal recorded the end of the message's data.
    enum class Sending { Sent, Refused, Withheld, Cut, CutUnanswered };
    // Sends msg with the journal told when its data ends and what the server answered; the
    // final dot is withheld when the journal cannot record it. A cut send is left in the
    // journal as a kill leaves it: not sent, or unanswered once its end was recorded.
    Sending Send(Qpx::Message& msg, const QString& entry) const;
    // Logs why a cut send ended and what became of entry; the text for the box.
    QString LogCut(Sending result, const QString& entry) const;
    // Begins the journal; what could not be written before the first message, if anything.
    QString StartFailure() const;
    // The journal or the log that could not be written, with the reason; empty while both can.
    QString WriteFailure() const;
    // Logs and shows why a run sends nothing.
    void ReportFailure(const QString& text) const;
    // A journal that is there but cannot be read may name recipients already served: the run
    // sends nothing and says why. Nothing when it can be read or is not there.
    std::optional<Tally> Unreadable(int total) const;

    // After a refused send: logs why, with the server's reply (and the recipient it refused);
    // the line's text, empty when the server gave no reply (a broken connection).
    QString LogReason() const;
    void Summary(const Tally& tally, const QStringList& sentList, const QStringList& failedList,
                 const TakenUp& earlier, const QString& reason) const;

    SendHost& host_;
    const SendLog& log_;
    const MacroExpander& macros_;
    std::unique_ptr<Qpx::SMTP>& smtp_;
    Reconnect reconnect_;
    Restore restore_;
    SendJournal journal_;
};

} // namespace Mailcore
