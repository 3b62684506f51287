#include "mailcore/sending/MessageFields.h"

#include "mailcore/services/TemplateData.h"

#include <QDateTime>

namespace Mailcore {

QString MessageFields::CharSetFor(const QString& caption, const QStringList& entries) {
    for (const QString& entry : entries) {
        const qsizetype bar = entry.indexOf(u" | ");
        if (bar >= 0 && entry.mid(bar + 3) == caption)
            return entry.left(bar);
    }
    return {};
}

MessageFields MessageFields::FromTemplate(const TemplateData& data) {
    MessageFields f;
    f.Account = data.Account;
    f.Sender = data.Sender;
    f.ReplyTo = data.ReplyReceiver;
    f.To = data.To;
    f.CC = data.CC;
    f.BCC = data.BCC;
    f.ActualDate = data.ActualDate;
    // A picker whose stored value cannot be read keeps its own, the current date or time.
    const QDateTime now = QDateTime::currentDateTime();
    f.DateValue = data.DateValue.isValid() ? data.DateValue : now.date();
    f.TimeValue = data.TimeValue.isValid() ? data.TimeValue : now.time();
    f.PlainText = data.PlainText;
    f.CharSet = data.Encoding;
    switch (data.MsgPriority) {
    case TemplateData::Priority::High:
        f.MsgPriority = Priority::High;
        break;
    case TemplateData::Priority::Normal:
        f.MsgPriority = Priority::Normal;
        break;
    case TemplateData::Priority::Low:
        f.MsgPriority = Priority::Low;
        break;
    }
    f.Receipt = data.Receipt;
    f.OneByOne = data.OneByOne;
    // Every stored path: one that is gone must stop the send, not vanish from it.
    f.Attachments = data.AttachmentPaths;
    f.Subject = data.Subject;
    f.Content = data.Content;
    return f;
}

} // namespace Mailcore
