/*
 * Fills a message's sender, recipients, date, type, encoding, priority and read receipt from the
 * send's fields, and logs each value as it is set. Each recipient text is split at its address
 * opening into a display name and an address, and a quoted name is unquoted once. Dates are
 * written with English names, and only a chosen date and time get a numeric zone from the local
 * offset.
 */
#include "mailcore/sending/MessageAssembly.h"
#include "mailcore/sending/SpaceTrim.h"

#include "foundation/GenFuns.h"
#include "mailcore/recipients/RecipientEntry.h"
#include "smtp/Message.h"

namespace Mailcore {

namespace {

// Each entry that RecipientEntry finds in the box's text becomes its own contact.
void FillList(Qpx::Contacts& list, const QString& text) {
    RecipientEntry::Entries(text, [&list](QStringView entry) {
        MessageAssembly::AddContact(list, entry);
        return true;
    });
}

struct ContactTexts {
    QStringView dispName;
    QStringView emailAddr;
    QString unquoted; // the name without its quotes, when it stands in quotes
    // The unquoted copy is used when one was made; otherwise the name as written.
    QStringView Name() const { return unquoted.isNull() ? dispName : QStringView(unquoted); }
};

ContactTexts Split(QStringView text) {
    const qsizetype open = RecipientEntry::AddressOpen(text);
    // An opening at 0 or 1 leaves no name before the space, so the whole text is taken as the
    // address and the name stays null. For "Ann <a@b>", where AddressOpen gives 4, the name is
    // first(3) "Ann" and the address is "a@b>" with its last character dropped, "a@b".
    if (open <= 1)
        return {{}, text, {}};
    const QStringView addr = text.sliced(open + 1);
    // chopped drops the closing character; an empty remainder is kept as it is, because chopping
    // it would go out of range.
    ContactTexts parts{text.first(open - 1), addr.chopped(addr.isEmpty() ? 0 : 1), {}};
    // A quoted name goes into the header quoted once, as the writer quotes it.
    if (parts.dispName.startsWith(u'"'))
        parts.unquoted = RecipientEntry::Unquoted(parts.dispName);
    return parts;
}

QString PriorityValue(MessageFields::Priority priority) {
    switch (priority) {
    case MessageFields::Priority::High:
        return QStringLiteral("2");
    case MessageFields::Priority::Normal:
        return QStringLiteral("3");
    case MessageFields::Priority::Low:
        break;
    }
    return QStringLiteral("4");
}

QString PriorityName(MessageFields::Priority priority) {
    switch (priority) {
    case MessageFields::Priority::High:
        return QStringLiteral("High");
    case MessageFields::Priority::Normal:
        return QStringLiteral("Normal");
    case MessageFields::Priority::Low:
        break;
    }
    return QStringLiteral("Low");
}

QString YesNo(bool yes) {
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

void MessageAssembly::FillContact(Qpx::Contact& contact, const QString& text) {
    const ContactTexts parts = Split(text);
    // Without a name, the whole text becomes the address and the display name is left unset.
    if (parts.dispName.isNull()) {
        contact.EmailAddr(text);
        return;
    }
    contact.DispName(parts.Name().toString());
    contact.EmailAddr(parts.emailAddr.toString());
}

void MessageAssembly::AddContact(Qpx::Contacts& list, QStringView text) {
    const ContactTexts parts = Split(text);
    // Unlike FillContact, an address-only entry is added with the null name view.
    list.Add(parts.Name(), parts.emailAddr);
}

QString MessageAssembly::DateText(const QDateTime& when) {
    const Fundal::GenFuns gen;
    const QDate date = when.date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday; % 7 + 1 moves Sunday to 1 and Monday to 2,
    // so Saturday becomes 7.
    return gen.GetEnglishWeekday(qint16(date.dayOfWeek() % 7 + 1)) + u", " +
           QString::number(date.day()) + u' ' + gen.GetEnglishShortMonth(qint16(date.month())) +
           u' ' + QString::number(date.year()) + u' ' + when.time().toString(u"HH:mm:ss");
}

QString MessageAssembly::ZoneText(const QDateTime& when) {
    // A local time the clocks skip takes the offset in effect as they reach it: that of the
    // same reading a day earlier, as no zone changes its offset twice in a day.
    const QDateTime dayBefore(when.date().addDays(-1), when.time(), when.timeSpec());
    // offsetFromUtc is in seconds. For example, 5400 gives 90 minutes and "+0130", and -19800
    // gives -330 minutes and "-0530": the sign comes from minutes, and both parts are zero-padded
    // to two digits from the absolute value.
    const int minutes = (when.isValid() ? when : dayBefore).offsetFromUtc() / 60;
    return QStringLiteral("%1%2%3")
        .arg(QChar(minutes < 0 ? u'-' : u'+'))
        .arg(qAbs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(qAbs(minutes) % 60, 2, 10, QLatin1Char('0'));
}

void MessageAssembly::Assemble(Qpx::Message& msg, const MessageFields& fields,
                               const QString& accountLine, const QString& mode,
                               const SendLog& log) {
    // The log records the sender address as the message holds it after trimming.
    msg.SenderAddress(SpaceTrim::Trim(fields.Account));
    log.Append(QStringLiteral("Account: "), msg.SenderAddress());
    FillContact(*msg.CustomSender(), SpaceTrim::Trim(fields.Sender));
    log.Append(QStringLiteral("Sender: "), SpaceTrim::Trim(fields.Sender));
    FillContact(*msg.ReplyTo(), SpaceTrim::Trim(fields.ReplyTo));
    log.Append(QStringLiteral("ReplyTo: "), SpaceTrim::Trim(fields.ReplyTo));

    // The boxes are parsed from their untrimmed text; trimming here only decides whether a box is
    // logged.
    FillList(*msg.Receivers(), fields.To);
    FillList(*msg.CC(), fields.CC);
    FillList(*msg.BCC(), fields.BCC);
    struct Box {
        const char* label;
        const QString& text;
    };
    for (const Box& box :
         {Box{"To: ", fields.To}, Box{"CC: ", fields.CC}, Box{"BCC: ", fields.BCC}}) {
        if (!SpaceTrim::Trim(box.text).isEmpty())
            log.Append(QLatin1String(box.label), SpaceTrim::Trim(box.text));
    }

    // With ActualDate, no date is set in the message and the log shows the current time without a
    // zone.
    if (fields.ActualDate) {
        log.Append(QStringLiteral("Date & Time: "), DateText(QDateTime::currentDateTime()));
    } else {
        const QDateTime when(fields.DateValue, fields.TimeValue);
        msg.DateTime(DateText(when) + u' ' + ZoneText(when));
        log.Append(QStringLiteral("Date & Time: "), DateText(when));
    }

    msg.MsgType(fields.PlainText ? Qpx::qpxText : Qpx::qpxHTML);
    log.Append(QStringLiteral("Message Type: "), fields.PlainText
                                                     ? QStringLiteral("Plain Text")
                                                     : QStringLiteral("Rich Text (HTML)"));
    if (!fields.CharSet.isEmpty()) {
        msg.CharSet(fields.CharSet);
        log.Append(QStringLiteral("Encoding: "), msg.CharSet());
    }
    // High, Normal and Low map to "2", "3" and "4"; any other value also falls to "4" and "Low".
    msg.Priority(PriorityValue(fields.MsgPriority));
    log.Append(QStringLiteral("Priority: "), PriorityName(fields.MsgPriority));

    msg.Receipt(fields.Receipt);
    log.Append(QStringLiteral("Request Read Receipt: "), YesNo(fields.Receipt));
    // The account line is split at tabs, and its ninth and tenth fields give the receipt
    // receiver's name and address. With no receipt asked for, or fewer than ten fields, the
    // receiver is neither set nor logged.
    const QStringList account = accountLine.split(u'\t');
    if (fields.Receipt && account.size() >= 10) {
        msg.ReceiptReceiver()->DispName(account.at(8));
        msg.ReceiptReceiver()->EmailAddr(account.at(9));
        log.Append(QStringLiteral("Receipt Receiver: "),
                   SendLog::Entry(account.at(8), account.at(9)));
    }
    log.Append(QStringLiteral("One By One: "), YesNo(fields.OneByOne));
    // Any mode other than "A" is logged as manual.
    log.Append(QStringLiteral("Sending Method: "),
               mode == u"A" ? QStringLiteral("Automatic") : QStringLiteral("Manual"));
}

} // namespace Mailcore
