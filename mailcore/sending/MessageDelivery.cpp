#include "mailcore/sending/MessageDelivery.h"

#include "foundation/Base64.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/MacroExpander.h"
#include "smtp/Message.h"
#include "smtp/SMTP.h"

#include <utility>

namespace Mailcore {

namespace {

// The progress step reported just before the end of the message data goes out.
constexpr int EndTagStep = 13;
constexpr qsizetype MaxReasonLength = 300;

QString Tip(const char* key) {
    return Tips::GetTip(QLatin1String(key));
}

// The recipients of a one-by-one run: To, then CC, then BCC, duplicates kept.
Qpx::Contacts OneByOneList(Qpx::Message& msg) {
    Qpx::Contacts list;
    for (const auto& box : {msg.Receivers(), msg.CC(), msg.BCC()}) {
        for (int i = 1; i <= box->Count(); ++i)
            list.Add(std::make_shared<Qpx::Contact>(*box->Item(i)));
    }
    return list;
}

QString Entry(const Qpx::Contact& contact) {
    return SendLog::Entry(contact.DispName(), contact.EmailAddr());
}

} // namespace

MessageDelivery::MessageDelivery(SendHost& host, const SendLog& log, const MacroExpander& macros,
                                 std::unique_ptr<Qpx::SMTP>& smtp, Reconnect reconnect,
                                 Restore restore, SendJournal journal)
    : host_(host), log_(log), macros_(macros), smtp_(smtp), reconnect_(std::move(reconnect)),
      restore_(std::move(restore)), journal_(std::move(journal)) {}

bool MessageDelivery::Bulk(Qpx::Message& msg) const {
    // Handed to the server by a run that was cut off: never a second copy. A refused one is
    // not tried again either, as after any failed send.
    if (const SendJournal::Record earlier = journal_.Read(); !earlier.done && !earlier.Empty()) {
        const bool sent = !earlier.sent.isEmpty();
        if (sent)
            log_.Append(SendLog::ResumedBulk());
        for (const QString& entry : earlier.unanswered)
            log_.Append(SendLog::Unanswered(entry));
        log_.Append(Tip(sent ? "SENT_SUCC" : "SENT_UNSUCC"));
        smtp_->Disconnect();
        return sent;
    }
    ProgressView& progress = host_.Progress();
    if (!progress.IsShown())
        progress.SetShown(true);
    progress.SetCount(QStringLiteral("Sending 1/1 email..."));
    macros_.ReplaceMacros(msg);
    const bool sent = Send(msg, QLatin1String(SendJournal::Bulk));
    progress.SetCount(QString::fromLatin1(ProgressView::IdleCount));
    progress.SetStep(QString());
    const QString text = Tip(sent ? "SENT_SUCC" : "SENT_UNSUCC");
    const QString reason = sent ? QString() : LogReason();
    log_.Append(text);
    host_.ShowMessage(sent ? SendHost::Style::Information : SendHost::Style::Exclamation,
                      reason.isEmpty() ? text : text + u'\n' + reason);
    smtp_->Disconnect();
    return sent;
}

MessageDelivery::Tally MessageDelivery::OneByOne(Qpx::Message& msg) const {
    Qpx::Contacts list = OneByOneList(msg);
    const int total = list.Count();
    ProgressView& progress = host_.Progress();
    if (!progress.IsShown())
        progress.SetShown(true);
    // Recipients an earlier, cut-off run of the same journal served are not sent to again.
    const TakenUp earlier = TakeUp(list);
    const QList<bool>& skip = earlier.skip;
    QStringList sentList = earlier.sent;
    QStringList failedList = earlier.failed;
    if (const auto served = sentList.size() + failedList.size())
        log_.Append(SendLog::Resumed(int(served), total, earlier.last));
    for (const QString& entry : earlier.unanswered)
        log_.Append(SendLog::Unanswered(entry));

    QString reason;
    const auto stopped = [&](int from) {
        journal_.Sync(); // the last result, written unsynced, is what the next run takes up from
        QStringList notReached;
        for (int k = from; k <= total; ++k)
            if (!skip[k])
                notReached << Entry(*list.Item(k));
        log_.Append(SendLog::Stopped(total, sentList, failedList, notReached));
        return Tally{int(sentList.size()), total, true};
    };
    for (int i = 1; i <= total; ++i) {
        if (skip[i])
            continue;
        if (host_.StopRequested())
            return stopped(i);
        progress.SetCount(QStringLiteral("Sending %1/%2 emails...").arg(i).arg(total));
        msg.Receivers()->Clear();
        msg.CC()->Clear();
        msg.BCC()->Clear();
        msg.Receivers()->Add(std::make_shared<Qpx::Contact>(*list.Item(i)));
        restore_(msg);
        host_.ProcessEvents();
        macros_.ReplaceMacros(msg);
        smtp_->Disconnect();
        const SendSettings settings = host_.Settings();
        if (const int pause = settings.PauseSeconds()) {
            journal_.Sync(); // the last result does not wait out the pause unsynced
            host_.ShowPause(QStringLiteral("Making OBO sending interval: %1 seconds...")
                                .arg(settings.OboInterval));
            host_.Wait(pause * 1000);
            // A stop asked for during the pause: this recipient's message has not begun.
            if (host_.StopRequested())
                return stopped(i);
        }
        reconnect_(settings);
        const QString entry = Entry(*list.Item(i));
        const bool sent = Send(msg, entry);
        if (!sent) {
            const QString why = LogReason();
            if (!why.isEmpty())
                reason = why;
        }
        (sent ? sentList : failedList) << entry;
    }
    progress.SetCount(QString::fromLatin1(ProgressView::IdleCount));
    progress.SetStep(QString());
    journal_.Done();
    Summary(total, sentList, failedList, failedList.isEmpty() ? QString() : reason);
    return {int(sentList.size()), total, false};
}

MessageDelivery::TakenUp MessageDelivery::TakeUp(Qpx::Contacts& list) const {
    SendJournal::Record record = journal_.Read();
    if (record.done) { // a finished run whose clean-up was cut off: this is a new run
        journal_.Remove();
        record = {};
    }
    QHash<QString, int> served = record.Served();
    QHash<QString, int> sent;
    for (const QString& entry : record.sent)
        ++sent[entry];
    TakenUp taken;
    taken.skip = QList<bool>(list.Count() + 1, false);
    for (int i = 1; i <= list.Count(); ++i) {
        const QString entry = Entry(*list.Item(i));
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
    return taken;
}

bool MessageDelivery::Send(Qpx::Message& msg, const QString& entry) const {
    const QMetaObject::Connection ending = QObject::connect(
        smtp_.get(), &Qpx::SMTP::Progress, smtp_.get(), [this, entry](int step, QString&) {
            if (step == EndTagStep)
                journal_.Ending(entry);
        });
    const QMetaObject::Connection ended = QObject::connect(
        smtp_.get(), &Qpx::SMTP::DataEnded, smtp_.get(), [this] { journal_.StartSync(); });
    const bool sent = smtp_->SendMsg(msg);
    QObject::disconnect(ending);
    QObject::disconnect(ended);
    journal_.Result(entry, sent);
    return sent;
}

QString MessageDelivery::ReplyText(const Qpx::SMTP& smtp) {
    QString text = smtp.LastReply();
    const auto mask = [&text](const QString& secret) {
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    };
    const auto base64 = [](const QString& value) {
        return value.isEmpty() ? value
                               : Fundal::Base64().Encode(value).remove(QStringLiteral("\r\n"));
    };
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
    const QString recipient = smtp_->RefusedRecipient();
    const QString text = recipient.isEmpty()
                             ? QStringLiteral("The server replied: %1").arg(reply)
                             : QStringLiteral("The server refused %1: %2").arg(recipient, reply);
    log_.Append(QStringLiteral("Error: "), text);
    return text;
}

void MessageDelivery::Summary(int total, const QStringList& sentList, const QStringList& failedList,
                              const QString& reason) const {
    const SendLog::SummaryTexts tips{Tip("SENT_SUCCA"), Tip("SENT_SUCCB"), Tip("SENT_UNSUCCB"),
                                     Tip("FAIL_ADDR")};
    const int sent = int(sentList.size());
    log_.Append(SendLog::Summary(tips, sent, total, sentList, failedList));
    const QString text = tips.succA + u' ' + QString::number(sent) + u' ' + tips.succB + u'!';
    host_.ShowMessage(SendHost::Style::Information,
                      reason.isEmpty() ? text : text + u'\n' + reason);
    smtp_->Disconnect();
}

} // namespace Mailcore
