/*
 * Sends a message either once to all its recipients or once to each distinct mailbox, and records
 * every attempt in a send journal so that a run that was cut off can be taken up without sending a
 * second copy. Each attempt goes through Send, which asks the journal to record the end of the
 * data before it goes out and withholds the message if that record fails. Send writes the server's
 * answer to the journal afterwards. Both kinds of run first check the journal for an unreadable
 * record, then look for earlier work, then begin the journal through StartFailure. Both stop as
 * soon as the journal or the log can no longer be written, and report through the log and the
 * host's message boxes.
 */
#include "mailcore/sending/MessageDelivery.h"

#include "foundation/Base64.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/MacroExpander.h"
#include "smtp/MailAddress.h"
#include "smtp/Message.h"
#include "smtp/SMTP.h"

#include <QSet>

#include <optional>
#include <utility>

namespace Mailcore {

namespace {

// The progress step reported just before the end of the message data goes out.
constexpr int EndTagStep = 13;
// Server replies longer than this are cut to this many characters followed by "...".
constexpr qsizetype MaxReasonLength = 300;

QString Tip(const char* key) {
    return Tips::GetTip(QLatin1String(key));
}

// The recipients of a one-by-one run: To, then CC, then BCC, each mailbox once, as it first
// stands.
Qpx::Contacts OneByOneList(Qpx::Message& msg) {
    Qpx::Contacts list;
    QSet<QString> named;
    // The lists are 1-based. The mailbox is the key, so a@b in To and "A" <a@b> in CC go out once,
    // under the To entry.
    for (const auto& box : {msg.Receivers(), msg.CC(), msg.BCC()}) {
        for (int i = 1; i <= box->Count(); ++i) {
            const QString address = box->EmailAddr(i);
            const QString mailbox = Qpx::MailAddress::Mailbox(address);
            if (named.contains(mailbox))
                continue;
            named.insert(mailbox);
            list.Add(box->DispName(i), address);
        }
    }
    return list;
}

QString Entry(const Qpx::Contacts& list, int i) {
    return SendLog::Entry(list.DispName(i), list.EmailAddr(i));
}

} // namespace

MessageDelivery::MessageDelivery(SendHost& host, const SendLog& log, const MacroExpander& macros,
                                 std::unique_ptr<Qpx::SMTP>& smtp, Reconnect reconnect,
                                 Restore restore, SendJournal journal)
    : host_(host), log_(log), macros_(macros), smtp_(smtp), reconnect_(std::move(reconnect)),
      restore_(std::move(restore)), journal_(std::move(journal)) {}

MessageDelivery::Tally MessageDelivery::Bulk(Qpx::Message& msg) const {
    // An unreadable journal refuses the run before anything else is done.
    if (const auto refused = Unreadable(1))
        return *refused;
    // Handed to the server by a run that was cut off: never a second copy. A refused one is
    // not tried again either, as after any failed send.
    if (const SendJournal::Record earlier = Earlier(); !earlier.Empty()) {
        // An earlier record with a sent entry counts as both sent and sent before; entries whose
        // end went out without an answer are only logged.
        const bool sent = !earlier.sent.isEmpty();
        if (sent)
            log_.Append(SendLog::ResumedBulk());
        for (const QString& entry : earlier.unanswered)
            log_.Append(SendLog::Unanswered(entry));
        log_.Append(Tip(sent ? "SENT_SUCC" : "SENT_UNSUCC"));
        smtp_->Disconnect();
        return {int(sent), int(sent), 1, false, WriteFailure()};
    }
    // Logs and shows the failure, closes the connection and reports one message with nothing sent.
    const auto nothingSent = [this](const QString& failure) {
        ReportFailure(SendLog::NothingSent(failure));
        smtp_->Disconnect();
        return Tally{0, 0, 1, true, failure};
    };
    if (const QString failure = StartFailure(); !failure.isEmpty())
        return nothingSent(failure);
    ProgressView& progress = host_.Progress();
    if (!progress.IsShown())
        progress.SetShown(true);
    progress.SetCount(QStringLiteral("Sending 1/1 email..."));
    macros_.ReplaceMacros(msg);
    // The journal entry for a bulk send is the Bulk marker rather than a recipient.
    const Sending result = Send(msg, QLatin1String(SendJournal::Bulk));
    progress.SetCount(QString::fromLatin1(ProgressView::IdleCount));
    progress.SetStep(QString());
    // Withheld means the journal could not record the data's end and the data was abandoned, so it
    // is reported as a write failure.
    if (result == Sending::Withheld)
        return nothingSent(WriteFailure());
    // A cut connection gets neither the success nor the failure tip; LogCut has already logged
    // what happened.
    if (result == Sending::Cut || result == Sending::CutUnanswered) {
        host_.ShowMessage(SendHost::Style::Exclamation,
                          LogCut(result, QLatin1String(SendJournal::Bulk)));
        smtp_->Disconnect();
        return {0, 0, 1, true, WriteFailure()};
    }
    // The server's reason is fetched only for a failure; LogReason logs it itself.
    const bool sent = result == Sending::Sent;
    const QString text = Tip(sent ? "SENT_SUCC" : "SENT_UNSUCC");
    const QString reason = sent ? QString() : LogReason();
    log_.Append(text);
    const QString failure = WriteFailure();
    QString shown = reason.isEmpty() ? text : text + u'\n' + reason;
    if (!failure.isEmpty()) // first: the result is not on record
        shown = SendLog::NotWritten(failure) + u'\n' + shown;
    // The box is informational only when the message went out and everything was written.
    host_.ShowMessage(sent && failure.isEmpty() ? SendHost::Style::Information
                                                : SendHost::Style::Exclamation,
                      shown);
    smtp_->Disconnect();
    // before is 0 because this run is the one that sent it.
    return {int(sent), 0, 1, false, failure};
}

MessageDelivery::Tally MessageDelivery::OneByOne(Qpx::Message& msg) const {
    // total counts distinct mailboxes, and skip and the Entry calls use list positions 1 to total.
    Qpx::Contacts list = OneByOneList(msg);
    const int total = list.Count();
    if (const auto refused = Unreadable(total))
        return *refused;
    ProgressView& progress = host_.Progress();
    if (!progress.IsShown())
        progress.SetShown(true);
    // StartPoint may ask the user; an empty answer means send nothing, and in that case neither
    // the journal nor the connection is touched.
    const std::optional<TakenUp> start = StartPoint(list);
    if (!start) {
        log_.Append(SendLog::NotTakenUp());
        return {0, 0, total, true, {}};
    }
    const TakenUp& earlier = *start;
    if (const QString failure = StartFailure(); !failure.isEmpty()) {
        ReportFailure(SendLog::NothingSent(failure));
        return {0, 0, total, true, failure};
    }
    const QList<bool>& skip = earlier.skip;
    // The earlier results are carried over, so the final summary covers both runs; before keeps
    // the earlier sent count.
    QStringList sentList = earlier.sent;
    QStringList failedList = earlier.failed;
    const int before = int(earlier.sent.size());
    if (const int served = earlier.Served())
        log_.Append(SendLog::Resumed(served, total, earlier.last));
    for (const QString& entry : earlier.unanswered)
        log_.Append(SendLog::Unanswered(entry));

    QString reason;
    // cut: why the message in hand did not end, already logged.
    const auto stopped = [&](int from, const QString& cut = {}) {
        journal_.Sync(); // the last result, written unsynced, is what the next run takes up from
        const QString failure = WriteFailure();
        const QString why =
            failure.isEmpty() ? cut : SendLog::StoppedBefore(failure, Entry(list, from));
        if (!failure.isEmpty())
            log_.Append(QStringLiteral("Error: "), why);
        QStringList notReached;
        for (int k = from; k <= total; ++k)
            if (!skip[k])
                notReached << Entry(list, k);
        const QString block = SendLog::Stopped(total, sentList, failedList, notReached);
        log_.Append(block);
        if (!why.isEmpty()) // the first line of the block: how many went out
            host_.ShowMessage(SendHost::Style::Exclamation,
                              why + u'\n' + block.section(QStringLiteral("\r\n"), 0, 0));
        return Tally{int(sentList.size()), before, total, true, failure};
    };
    for (int i = 1; i <= total; ++i) {
        if (skip[i])
            continue;
        // Checked before each recipient, so a stop request or a failed write ends the run before
        // this recipient's message begins.
        if (host_.StopRequested() || !WriteFailure().isEmpty())
            return stopped(i);
        progress.SetCount(QStringLiteral("Sending %1/%2 emails...").arg(i).arg(total));
        // Each message carries only the current recipient; restore_ and the macros run again for
        // every recipient.
        msg.Receivers()->Clear();
        msg.CC()->Clear();
        msg.BCC()->Clear();
        msg.Receivers()->Add(list.DispName(i), list.EmailAddr(i));
        restore_(msg);
        host_.ProcessEvents();
        macros_.ReplaceMacros(msg);
        // The connection is closed before any pause, and reconnect_ gets the settings read for
        // this recipient.
        smtp_->Disconnect();
        const SendSettings settings = host_.Settings();
        if (const int pause = settings.PauseSeconds()) {
            // The last result does not wait out the pause unsynced.
            if (!journal_.Sync())
                return stopped(i);
            host_.ShowPause(QStringLiteral("Making OBO sending interval: %1 seconds...")
                                .arg(settings.OboInterval));
            host_.Wait(pause * 1000);
            // A stop asked for during the pause: this recipient's message has not begun.
            if (host_.StopRequested())
                return stopped(i);
        }
        // reconnect_ runs after the pause, with the same settings that decided it.
        reconnect_(settings);
        const QString entry = Entry(list, i);
        const Sending result = Send(msg, entry);
        if (result == Sending::Withheld)
            return stopped(i);
        // After a plain cut this recipient counts as not reached.
        if (result == Sending::Cut)
            return stopped(i, LogCut(result, entry));
        // After CutUnanswered the end went out without an answer, so the recipient is left out of
        // not reached and out of both lists.
        if (result == Sending::CutUnanswered)
            return stopped(i + 1, LogCut(result, entry));
        // The latest non-empty reason is kept; it is shown only when some recipient failed.
        if (result == Sending::Refused) {
            const QString why = LogReason();
            if (!why.isEmpty())
                reason = why;
        }
        (result == Sending::Sent ? sentList : failedList) << entry;
    }
    progress.SetCount(QString::fromLatin1(ProgressView::IdleCount));
    progress.SetStep(QString());
    // Marks the run finished; the next run's Earlier removes a finished record.
    journal_.Done();
    Tally tally{int(sentList.size()), before, total, false, {}};
    Summary(tally, sentList, failedList, earlier, failedList.isEmpty() ? QString() : reason);
    // Read after Summary, because Summary writes to the log.
    tally.failure = WriteFailure();
    return tally;
}

std::optional<MessageDelivery::TakenUp> MessageDelivery::StartPoint(Qpx::Contacts& list) const {
    const TakenUp earlier = TakeUp(list);
    // Without earlier served recipients there is nothing to ask.
    if (earlier.Served() == 0)
        return earlier;
    switch (host_.AskResume(
        SendLog::ResumeQuestion(earlier.Served(), list.Count(), earlier.last, earlier.written))) {
    case SendHost::Resume::TakeUp:
        return earlier;
    // Starting over discards the journal and skips no one.
    case SendHost::Resume::SendToAll:
        journal_.Remove();
        return TakenUp(list.Count());
    case SendHost::Resume::SendNothing:
        break;
    }
    return std::nullopt;
}

SendJournal::Record MessageDelivery::Earlier() const {
    SendJournal::Record record = journal_.Read();
    if (!record.done)
        return record;
    journal_.Remove(); // a finished run whose clean-up was cut off: this is a new run
    return {};
}

MessageDelivery::TakenUp MessageDelivery::TakeUp(Qpx::Contacts& list) const {
    // A record is taken up only when it is not marked done.
    const SendJournal::Record record = Earlier();
    QHash<QString, int> served = record.Served();
    QHash<QString, int> sent;
    for (const QString& entry : record.sent)
        ++sent[entry];
    TakenUp taken(list.Count());
    // Served counts are matched to list positions in order, by name and address together. With
    // served {x: 2} and sent {x: 1}, the first x is taken as sent and the second as failed; an
    // entry whose name changed since the last run is not matched.
    for (int i = 1; i <= list.Count(); ++i) {
        const QString entry = Entry(list, i);
        if (served.value(entry) <= 0)
            continue;
        --served[entry];
        taken.skip[i] = true;
        const bool wasSent = sent.value(entry) > 0;
        if (wasSent)
            --sent[entry];
        (wasSent ? taken.sent : taken.failed) << entry;
    }
    taken.unanswered = record.unanswered;
    taken.last = record.last;
    taken.written = record.written;
    return taken;
}

MessageDelivery::Sending MessageDelivery::Send(Qpx::Message& msg, const QString& entry) const {
    bool withheld = false;
    bool endRecorded = false;
    // When the progress reaches EndTagStep, the journal records the end before it goes out; if
    // that fails, the data is abandoned and the send is marked withheld.
    const QMetaObject::Connection ending =
        QObject::connect(smtp_.get(), &Qpx::SMTP::Progress, smtp_.get(),
                         [this, entry, &withheld, &endRecorded](int step, QString&) {
                             if (step != EndTagStep)
                                 return;
                             endRecorded = journal_.Ending(entry);
                             if (!endRecorded) {
                                 withheld = true;
                                 smtp_->AbandonData();
                             }
                         });
    // Once the data has ended, the journal starts syncing.
    const QMetaObject::Connection ended = QObject::connect(
        smtp_.get(), &Qpx::SMTP::DataEnded, smtp_.get(), [this] { journal_.StartSync(); });
    const bool sent = smtp_->SendMsg(msg);
    // Both handlers capture locals by reference, so they are disconnected before Send returns.
    QObject::disconnect(ending);
    QObject::disconnect(ended);
    if (withheld)
        return Sending::Withheld;
    // Cut sends write no result: a recorded end without a result is what later runs read as
    // unanswered.
    if (!sent && smtp_->WasCut())
        return endRecorded ? Sending::CutUnanswered : Sending::Cut;
    // Only sends the server answered, Sent or Refused, get a result in the journal.
    journal_.Result(entry, sent);
    return sent ? Sending::Sent : Sending::Refused;
}

QString MessageDelivery::LogCut(Sending result, const QString& entry) const {
    const QString text =
        result == Sending::Cut ? SendLog::CutBeforeEnd(entry) : SendLog::CutUnanswered(entry);
    log_.Append(text);
    return text;
}

// The journal is begun only while the log has not failed; the result is whichever write failure
// exists afterwards.
QString MessageDelivery::StartFailure() const {
    // A log that already failed (its block of this run is incomplete) sends nothing either.
    if (log_.Failure().isEmpty())
        journal_.Begin();
    return WriteFailure();
}

QString MessageDelivery::WriteFailure() const {
    // A journal failure counts only while the host is not withdrawn, and it is checked before the
    // log.
    if (!journal_.Failure().isEmpty() && !host_.Withdrawn())
        return QStringLiteral("the send journal (%1)").arg(journal_.Failure());
    if (!log_.Failure().isEmpty())
        return QStringLiteral("the send log (%1)").arg(log_.Failure());
    return {};
}

void MessageDelivery::ReportFailure(const QString& text) const {
    log_.Append(QStringLiteral("Error: "), text);
    host_.ShowMessage(SendHost::Style::Exclamation, text);
}

std::optional<MessageDelivery::Tally> MessageDelivery::Unreadable(int total) const {
    // The unreadable text comes from the journal's own reading.
    const QString why = journal_.Read().unreadable;
    if (why.isEmpty())
        return std::nullopt;
    ReportFailure(why);
    smtp_->Disconnect();
    return Tally{0, 0, total, true, why};
}

QString MessageDelivery::ReplyText(const Qpx::SMTP& smtp) {
    QString text = smtp.LastReply();
    // Empty secrets are skipped, since replacing an empty string would insert "***" everywhere.
    const auto mask = [&text](const QString& secret) {
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    };
    const auto base64 = [](const QString& value) {
        return value.isEmpty() ? value
                               : Fundal::Base64().Encode(value).remove(QStringLiteral("\r\n"));
    };
    // The password is masked both plain and in Base64, and the user name in Base64 with its line
    // breaks removed, all before the text is cut to length.
    mask(smtp.SMTPPasswd());
    mask(base64(smtp.SMTPPasswd()));
    mask(base64(smtp.SMTPUser()));
    if (text.size() > MaxReasonLength)
        text = text.left(MaxReasonLength) + QStringLiteral("...");
    return text;
}

QString MessageDelivery::LogReason() const {
    const QString reply = ReplyText(*smtp_);
    if (reply.isEmpty())
        return {};
    // When the server refused one recipient, that recipient is named in the text.
    const QString recipient = smtp_->RefusedRecipient();
    const QString text = recipient.isEmpty()
                             ? QStringLiteral("The server replied: %1").arg(reply)
                             : QStringLiteral("The server refused %1: %2").arg(recipient, reply);
    log_.Append(QStringLiteral("Error: "), text);
    return text;
}

void MessageDelivery::Summary(const Tally& tally, const QStringList& sentList,
                              const QStringList& failedList, const TakenUp& earlier,
                              const QString& reason) const {
    const SendLog::SummaryTexts tips{Tip("SENT_SUCCA"), Tip("SENT_SUCCB"), Tip("SENT_UNSUCCB"),
                                     Tip("FAIL_ADDR")};
    // As in the box: an unanswered message is neither sent nor failed.
    QStringList answered = sentList;
    // One copy is removed for each unanswered entry. With 5 sent, one of them unanswered, and a
    // total of 8, the log reads 4 of 7.
    for (const QString& entry : earlier.unanswered)
        answered.removeOne(entry);
    const int unanswered = int(sentList.size() - answered.size());
    log_.Append(SendLog::Summary(tips, tally.sent - unanswered, tally.total - unanswered, answered,
                                 failedList));
    if (unanswered > 0)
        log_.Append(SendLog::UnansweredSummary(earlier.unanswered));
    // A run that took up earlier work shows this run's count, the earlier count and the unanswered
    // entries; otherwise it shows "succA N succB!".
    QString shown =
        earlier.Served() > 0
            ? SendLog::ResumedSummary(tally.sent - tally.before, tally.before, earlier.unanswered)
            : tips.succA + u' ' + QString::number(tally.sent) + u' ' + tips.succB + u'!';
    if (!reason.isEmpty())
        shown += u'\n' + reason;
    // The write failure is put first because the result shown is not on record.
    const QString failure = WriteFailure();
    if (!failure.isEmpty()) // first: the result is not on record
        shown = SendLog::NotWritten(failure) + u'\n' + shown;
    host_.ShowMessage(
        failure.isEmpty() ? SendHost::Style::Information : SendHost::Style::Exclamation, shown);
    // Every one-by-one run that reaches the end closes its connection here.
    smtp_->Disconnect();
}

} // namespace Mailcore
