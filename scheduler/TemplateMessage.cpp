/*
 * Turns a stored template's head values and content into a Qpx::Message, writing one log line for
 * each part as it is set. Helpers parse the stored date, map the priority name and split recipient
 * lists. When an attachment step fails, the build returns early with Failed set, so no
 * Attachments, Subject or Content lines are logged and Subject and Content stay empty.
 */
#include "scheduler/TemplateMessage.h"

#include "mailcore/data/Tips.h"
#include "mailcore/recipients/RecipientEntry.h"
#include "mailcore/sending/AttachmentStep.h"
#include "mailcore/sending/MessageAssembly.h"
#include "mailcore/sending/ZipsFolder.h"
#include "mailcore/services/StoredSubject.h"
#include "smtp/SubjectText.h"

#include <QFileInfo>
#include <QLocale>

namespace Tavrels {

namespace {

using Mailcore::MessageAssembly;
using Mailcore::SendLog;

QString Display(const Qpx::Contact& contact) {
    return SendLog::Entry(contact.DispName(), contact.EmailAddr());
}

// "YYYYMMDD HH:MM:SS" as a moment; invalid for any other text.
QDateTime StoredDate(const QString& value) {
    // The length check and the space at index 8 reject any other shape before parsing: the first 8
    // characters are the date, the last 8 the time.
    if (value.size() != 17 || value.at(8) != u' ')
        return {};
    const QDate date = QLocale::c().toDate(value.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QLocale::c().toTime(value.right(8), QStringLiteral("HH:mm:ss"));
    // A date or time that does not parse, such as a month of 13, gives a null moment, so the
    // caller treats the value as undated.
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

// Case-sensitive: "High" gives "2", "Normal" gives "3", and anything else, empty included, gives
// "4".
QString Priority(const QString& stored) {
    if (stored == u"High")
        return QStringLiteral("2");
    if (stored == u"Normal")
        return QStringLiteral("3");
    return QStringLiteral("4");
}

} // namespace

void TemplateMessage::FillList(Qpx::Contacts& list, const QString& text) {
    QString value = text;
    // Only one trailing comma is dropped, so "a@x," becomes "a@x"; a text that is only "," becomes
    // empty and adds nothing.
    if (value.endsWith(u','))
        value.chop(1);
    if (value.isEmpty())
        return;
    const QList<QStringView> pieces = Mailcore::RecipientEntry::Separated(value);
    for (const QStringView piece : pieces)
        MessageAssembly::AddContact(list, pieces.size() > 1 ? piece.trimmed() : piece);
}

TemplateMessage
TemplateMessage::BuildTemplateMessage(const Mailcore::TemplateReader::Stored& stored,
                                      const QString& zipsPath, const QString& accountLine,
                                      const SendLog& log, const Clock& clock) {
    const auto head = [&](const char* key) {
        return stored.Value(QLatin1String(key));
    };
    TemplateMessage built;
    Qpx::Message& msg = built.Msg;

    // The account that sends, which the fall-back may have chosen in place of the one named.
    const QString sending = accountLine.split(u'\t').value(7);
    // An account line with fewer than eight tab fields gives an empty value(7), so the template's
    // "SMTP Account" is used.
    msg.SenderAddress(sending.isEmpty() ? head("SMTP Account") : sending);
    log.Append(QStringLiteral("Account: "), msg.SenderAddress());
    MessageAssembly::FillContact(*msg.CustomSender(), head("Sender"));
    log.Append(QStringLiteral("Sender: "), Display(*msg.CustomSender()));
    MessageAssembly::FillContact(*msg.ReplyTo(), head("Reply Receiver"));
    log.Append(QStringLiteral("ReplyTo: "), Display(*msg.ReplyTo()));
    FillList(*msg.Receivers(), head("To"));
    log.Append(QStringLiteral("To: "), head("To"));
    FillList(*msg.CC(), head("CC"));
    log.Append(QStringLiteral("CC: "), head("CC"));
    FillList(*msg.BCC(), head("BCC"));
    log.Append(QStringLiteral("BCC: "), head("BCC"));

    // A value that is no stored date, "Actual" or not, dates the message when it is sent.
    const QDateTime dated = StoredDate(head("Date & Time"));
    // A local time the clocks skip is still the one stored.
    if (!dated.isNull()) {
        // The zone as the manual send gives it, taken for the stored local time.
        msg.DateTime(MessageAssembly::DateText(dated) + u' ' + MessageAssembly::ZoneText(dated));
        log.Append(QStringLiteral("Date & Time: "), MessageAssembly::DateText(dated));
    } else {
        // Only the log gets the current time here; msg.DateTime is left unset on this path.
        log.Append(QStringLiteral("Date & Time: "), MessageAssembly::DateText(clock.Now()));
    }

    // Any Type other than exactly "Plain" is sent as HTML.
    const bool plain = head("Type") == u"Plain";
    msg.MsgType(plain ? Qpx::qpxText : Qpx::qpxHTML);
    log.Append(QStringLiteral("Message Type: "),
               plain ? QStringLiteral("Plain Text") : QStringLiteral("Rich Text (HTML)"));
    msg.CharSet(head("Encoding"));
    log.Append(QStringLiteral("Encoding: "), head("Encoding"));
    msg.Priority(Priority(head("Priority")));
    log.Append(QStringLiteral("Priority: "), head("Priority"));

    const auto isFalse = [&](const char* key) {
        return head(key).compare(u"False", Qt::CaseInsensitive) == 0;
    };
    // Any value other than "False" in any case, an empty or missing one included, turns the
    // receipt on.
    const bool receipt = !isFalse("Receipt");
    msg.Receipt(receipt);
    log.Append(QStringLiteral("Request Read Receipt: "),
               receipt ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (receipt) {
        const QStringList account = accountLine.split(u'\t');
        // Fields 8 and 9 of the account line give the receiver; missing fields leave it empty.
        msg.ReceiptReceiver()->DispName(account.value(8));
        msg.ReceiptReceiver()->EmailAddr(account.value(9));
        log.Append(QStringLiteral("Receipt Receiver: "), Display(*msg.ReceiptReceiver()));
    }
    // Logged only; the message itself is not changed by this option.
    log.Append(QStringLiteral("One By One: "),
               isFalse("One By One") ? QStringLiteral("No") : QStringLiteral("Yes"));
    log.Append(QStringLiteral("Sending Method: Automatic"));

    const QString attachments = head("Attachments");
    if (!attachments.isEmpty()) {
        QStringList paths;
        // Items are split at "|", blank ones are skipped and each is trimmed before use.
        for (const QString& item : attachments.split(u'|')) {
            if (item.trimmed().isEmpty())
                continue;
            paths << item.trimmed();
            // A folder is also snapshotted into Folders, so the run knows which attached folders
            // were packed.
            if (QFileInfo(paths.last()).isDir())
                built.Folders << PackedFolder::Snapshot(paths.last());
        }
        // The step's own list line is not wanted here: the stored value is logged below.
        built.Failed = Mailcore::AttachmentStep::Attach(
            msg, paths, Mailcore::ZipsFolder::ForMode(zipsPath, QStringLiteral("A")), SendLog());
        // Returning here skips the later log lines and leaves Subject and Content empty.
        if (built.Failed)
            return built;
    }
    // Logged from a copy with "|" shown as "; ", so the stored value itself is unchanged.
    log.Append(QStringLiteral("Attachments: "),
               QString(attachments).replace(QStringLiteral("|"), QStringLiteral("; ")));

    const Mailcore::StoredSubject subject = Mailcore::StoredSubject::Read(head("Subject"));
    if (subject.AsWritten)
        log.Append(QStringLiteral("Notice: "),
                   Mailcore::Tips::GetTip(QStringLiteral("SUBJ_AS_WRITTEN")));
    // Kept before macros so that each one-by-one mail can expand it again.
    built.Subject = subject.Text;
    msg.Subject(built.Subject);
    // The log shows the cleaned subject, while the message keeps the text as read.
    log.Append(QStringLiteral("Subject: "), Qpx::SubjectText::Clean(built.Subject));
    msg.Content(stored.Content);
    // Read back from msg so that Content matches what the message holds.
    built.Content = msg.Content();
    log.Append(QStringLiteral("Content: \r\n") + built.Content);
    return built;
}

} // namespace Tavrels
