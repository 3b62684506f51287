#include "mailcore/sending/MessageDelivery.h"

#include "mailcore/data/Tips.h"
#include "mailcore/services/MacroExpander.h"
#include "smtp/Message.h"
#include "smtp/SMTP.h"

#include <utility>

namespace Mailcore {

namespace {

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
                                 Restore restore)
    : host_(host), log_(log), macros_(macros), smtp_(smtp), reconnect_(std::move(reconnect)),
      restore_(std::move(restore)) {}

bool MessageDelivery::Bulk(Qpx::Message& msg) const {
    ProgressView& progress = host_.Progress();
    if (!progress.IsShown())
        progress.SetShown(true);
    progress.SetCount(QStringLiteral("Sending 1/1 email..."));
    macros_.ReplaceMacros(msg);
    const bool sent = smtp_->SendMsg(msg);
    progress.SetCount(QString::fromLatin1(ProgressView::IdleCount));
    progress.SetStep(QString());
    const QString text = Tip(sent ? "SENT_SUCC" : "SENT_UNSUCC");
    const QString refusal = sent ? QString() : LogRefusal();
    log_.Append(text);
    host_.ShowMessage(sent ? SendHost::Style::Information : SendHost::Style::Exclamation,
                      refusal.isEmpty() ? text : text + u'\n' + refusal);
    smtp_->Disconnect();
    return sent;
}

MessageDelivery::Tally MessageDelivery::OneByOne(Qpx::Message& msg) const {
    Qpx::Contacts list = OneByOneList(msg);
    const int total = list.Count();
    ProgressView& progress = host_.Progress();
    if (!progress.IsShown())
        progress.SetShown(true);
    QStringList sentList;
    QStringList failedList;
    for (int i = 1; i <= total; ++i) {
        if (host_.StopRequested()) {
            QStringList notReached;
            for (int k = i; k <= total; ++k)
                notReached << Entry(*list.Item(k));
            log_.Append(SendLog::Stopped(total, sentList, failedList, notReached));
            return {int(sentList.size()), total, true};
        }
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
            host_.ShowPause(QStringLiteral("Making OBO sending interval: %1 seconds...")
                                .arg(settings.OboInterval));
            host_.Wait(pause * 1000);
        }
        reconnect_(settings);
        const bool sent = smtp_->SendMsg(msg);
        if (!sent)
            LogRefusal();
        (sent ? sentList : failedList) << Entry(*msg.Receivers()->Item(1));
    }
    progress.SetCount(QString::fromLatin1(ProgressView::IdleCount));
    progress.SetStep(QString());
    Summary(total, sentList, failedList);
    return {int(sentList.size()), total, false};
}

QString MessageDelivery::LogRefusal() const {
    const QString recipient = smtp_->RefusedRecipient();
    if (recipient.isEmpty())
        return {};
    const QString text =
        QStringLiteral("The server refused %1: %2").arg(recipient, smtp_->LastReply());
    log_.Append(QStringLiteral("Error: "), text);
    return text;
}

void MessageDelivery::Summary(int total, const QStringList& sentList,
                              const QStringList& failedList) const {
    const SendLog::SummaryTexts tips{Tip("SENT_SUCCA"), Tip("SENT_SUCCB"), Tip("SENT_UNSUCCB"),
                                     Tip("FAIL_ADDR")};
    const int sent = int(sentList.size());
    log_.Append(SendLog::Summary(tips, sent, total, sentList, failedList));
    host_.ShowMessage(SendHost::Style::Information,
                      tips.succA + u' ' + QString::number(sent) + u' ' + tips.succB + u'!');
    smtp_->Disconnect();
}

} // namespace Mailcore
