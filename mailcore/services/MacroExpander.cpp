/*
 * Loads macro lines of the form name, tab, value from a file, then replaces each macro name in a
 * message's subject and content. Recipient macros take their values from the one chosen recipient.
 * Date and time macros use an injectable clock and named formats. Any other macro takes its stored
 * value. The file is loaded in the constructor: a missing file leaves no macros, and a failed read
 * leaves the reason in unread_. HTML content has its CR LF breaks joined before any replacement.
 */
#include "mailcore/services/MacroExpander.h"

#include "foundation/LineFile.h"
#include "mailcore/services/HtmlLineBreaks.h"
#include "mailcore/services/MacroStore.h"
#include "platform/files/StoredFile.h"
#include "platform/text/TextLimit.h"
#include "smtp/Message.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Mailcore {

namespace {

// The first two at most: the choice asks only whether a list holds none, one or more, and a
// bulk list may hold a hundred thousand.
QList<MacroExpander::Recipient> RecipientsOf(const std::shared_ptr<Qpx::Contacts>& contacts) {
    QList<MacroExpander::Recipient> recipients;
    // Contacts are indexed from 1, and a count below 1 adds nobody.
    for (int i = 1; i <= std::min(contacts->Count(), 2); ++i)
        recipients << MacroExpander::Recipient{contacts->DispName(i), contacts->EmailAddr(i)};
    return recipients;
}

} // namespace

MacroExpander::RecipientValues
MacroExpander::RecipientValues::From(const std::optional<Recipient>& recipient) {
    RecipientValues values;
    if (!recipient)
        return values;
    values.EmailAddress = recipient->EmailAddr;
    if (!MacroStore::IsBlank(recipient->DispName)) {
        values.FullName = recipient->DispName;
    } else {
        const qsizetype at = recipient->EmailAddr.indexOf(u'@');
        values.FullName = at < 0 ? QString() : recipient->EmailAddr.left(at);
    }
    if (!values.FullName.isEmpty()) {
        // The name is split on single spaces, so "Ann Lee" gives first name "Ann" and last name
        // "Lee", and "Ann" gives "Ann" for both.
        const QStringList pieces = values.FullName.split(u' ');
        values.FirstName = pieces.first();
        values.LastName = pieces.last();
    }
    return values;
}

MacroExpander::MacroExpander(QString macrosFile, Clock clock, NamedDateFormats formats)
    : MacroExpander(std::move(clock), std::move(formats)) {
    load(macrosFile);
}

MacroExpander::MacroExpander(Clock clock, NamedDateFormats formats)
    : clock_(std::move(clock)), formats_(std::move(formats)) {
    // A null clock is replaced by the current local time.
    if (!clock_)
        clock_ = [] {
            return QDateTime::currentDateTime();
        };
}

void MacroExpander::load(const QString& macrosFile) {
    using Platform::StoredFile;
    // A pipe, device or folder in the file's place is named, never waited on or read whole.
    const StoredFile::Result read = StoredFile::Read(macrosFile, StoredFile::Kind::Record);
    // A missing file is not a failure: there are simply no macros, and unread_ stays empty.
    if (read.status == StoredFile::Status::Missing)
        return;
    if (!read.Ok()) {
        unread_ = read.why;
        return;
    }
    const std::optional<QString> text = Fundal::LineFile::Decode(macrosFile, read.bytes);
    if (!text) {
        // Bytes that LineFile cannot decode are reported with TextLimit's refusal text for the
        // file.
        unread_ = Platform::TextLimit::Refusal(macrosFile);
        return;
    }
    lines_ = Fundal::LineFile::Split(*text);
}

std::optional<MacroExpander::Recipient>
MacroExpander::ChooseRecipient(const QList<Recipient>& to, const QList<Recipient>& cc,
                               const QList<Recipient>& bcc) {
    // Exactly one To recipient is chosen. Several To recipients choose nobody. With no To
    // recipients, one CC is chosen, and one BCC only when CC is empty. RecipientsOf stops at two,
    // so a size of 2 stands for "more than one".
    if (to.size() == 1)
        return to.first();
    if (!to.isEmpty())
        return std::nullopt;
    if (cc.size() == 1)
        return cc.first();
    if (cc.isEmpty() && bcc.size() == 1)
        return bcc.first();
    return std::nullopt;
}

void MacroExpander::ReplaceMacros(Qpx::Message& msg) const {
    QString subject = msg.Subject();
    // Both texts are expanded as copies and then written back to the message.
    QString content = msg.Content();
    Expand(subject, content, msg.MsgType() == Qpx::qpxHTML,
           ChooseRecipient(RecipientsOf(msg.Receivers()), RecipientsOf(msg.CC()),
                           RecipientsOf(msg.BCC())));
    msg.Subject(subject);
    msg.Content(content);
}

bool MacroExpander::IsDateTimeMacro(const QString& name) {
    static const QStringList names{
        QStringLiteral("{Long Date}"),          QStringLiteral("{Short Date}"),
        QStringLiteral("{Long Time}"),          QStringLiteral("{Short Time}"),
        QStringLiteral("{Long Date and Time}"), QStringLiteral("{Short Date and Time}")};
    return names.contains(name);
}

QString MacroExpander::DateTimeValue(const QString& name) const {
    // Each part reads the clock afresh, as the texts are built one after the other.
    if (name == u"{Long Date}")
        return formats_.LongDate(clock_().date());
    if (name == u"{Short Date}")
        return formats_.ShortDate(clock_().date());
    if (name == u"{Long Time}")
        return formats_.LongTime(clock_().time());
    if (name == u"{Short Time}")
        return formats_.ShortTime(clock_().time());
    if (name == u"{Long Date and Time}") {
        const QString date = formats_.LongDate(clock_().date());
        return date + u' ' + formats_.LongTime(clock_().time());
    }
    if (name == u"{Short Date and Time}") {
        const QString date = formats_.ShortDate(clock_().date());
        return date + u' ' + formats_.ShortTime(clock_().time());
    }
    return {};
}

void MacroExpander::Expand(QString& subject, QString& content, bool html,
                           const std::optional<Recipient>& recipient) const {
    const RecipientValues values = RecipientValues::From(recipient);
    // Breaks are joined before replacement, so CR LF pairs inside inserted values are kept.
    if (html)
        content = HtmlLineBreaks::Join(content);
    const std::pair<QString, const QString*> recipientMacros[] = {
        {QStringLiteral("{First Name of The Recipient}"), &values.FirstName},
        {QStringLiteral("{Last Name of The Recipient}"), &values.LastName},
        {QStringLiteral("{Full Name of The Recipient}"), &values.FullName},
        {QStringLiteral("{Email Address of The Recipient}"), &values.EmailAddress},
    };
    // Lines run in file order, so a later macro also sees text that an earlier one inserted. The
    // name is the text before the first tab, or the whole line when it has none.
    for (const QString& line : lines_) {
        const qsizetype tab = line.indexOf(u'\t');
        const QString name = tab < 0 ? line : line.left(tab);
        if (name.isEmpty())
            continue;
        const auto recipientMacro =
            std::find_if(std::begin(recipientMacros), std::end(recipientMacros),
                         [&](const auto& macro) { return macro.first == name; });
        if (recipientMacro != std::end(recipientMacros)) {
            // An empty recipient value leaves the macro text in place.
            if (!recipientMacro->second->isEmpty()) {
                subject.replace(name, *recipientMacro->second);
                content.replace(name, *recipientMacro->second);
            }
            continue;
        }
        if (IsDateTimeMacro(name)) {
            // The clock is read only for a macro the texts hold: a read looks up the zone file.
            if (subject.contains(name))
                subject.replace(name, DateTimeValue(name));
            if (content.contains(name))
                content.replace(name, DateTimeValue(name));
            continue;
        }
        // A plain line with no tab has no value and is not replaced.
        if (tab < 0)
            continue;
        // Only the second field is used: "{Sig}\tBest\tnote" inserts "Best".
        const QString value = line.mid(tab + 1).section(u'\t', 0, 0);
        subject.replace(name, value);
        content.replace(name, value);
    }
}

} // namespace Mailcore
