/*
 * Checks a message's fields and settings in a fixed order and returns the first failure, or
 * nothing when every check passes. The order is: unread settings, the proxy line when the proxy is
 * on, the account, sender then reply-to, at least one recipient in any box, then To, CC and BCC in
 * turn. Each Failure carries a tip key, an optional entry to quote, the box style and where the
 * host sends the user next (an options tab or a field), and Text builds the shown line from these.
 */
#include "mailcore/sending/SendChecks.h"
#include "mailcore/sending/SpaceTrim.h"

#include "mailcore/data/AddressCheck.h"
#include "mailcore/data/Tips.h"
#include "mailcore/recipients/RecipientEntry.h"
#include "smtp/MailAddress.h"

namespace Mailcore {

namespace {

using Field = SendHost::Field;
using Style = SendHost::Style;
using Tab = SendHost::OptionsTab;

// Such an address would need SMTPUTF8, which the sender does not offer.
bool NonAsciiLocalPart(const QString& entry) {
    return Qpx::MailAddress::HasNonAsciiLocalPart(RecipientEntry::Address(entry).toString());
}

SendChecks::Failure NonAscii(const QString& entry, Field field) {
    // An exclamation box that quotes the entry and focuses the field it came from, with no options
    // tab.
    return {QStringLiteral("ASCII_LOCAL"), entry, Style::Exclamation, std::nullopt, field};
}

SendChecks::Failure Plain(const char* key, Style style) {
    // A failure with only a key and a style; callers set Options or Reason on the copy when they
    // need them.
    return {QString::fromLatin1(key), std::nullopt, style, std::nullopt, std::nullopt};
}

} // namespace

// With reason R, value V and tip T the text is "R 'V' T"; without a reason it starts at the quote,
// and without a value the quote and its space are left out.
QString SendChecks::Failure::Text() const {
    QString text = Tips::GetTip(Key);
    if (Value)
        text = u'\'' + Qpx::MailAddress::Visible(*Value) + u"' " + text;
    return Reason.isEmpty() ? text : Reason + u' ' + text;
}

std::optional<SendChecks::Failure> SendChecks::Check(const MessageFields& fields,
                                                     const SendSettings& settings) {
    // Unknown options are not the defaults: the user's proxy may be switched on.
    if (!settings.Unread.isEmpty()) {
        // The unread text becomes the Reason, so Text puts it ahead of the tip.
        Failure f = Plain("SEND_OPTIONS_UNREAD", Style::Exclamation);
        f.Reason = settings.Unread;
        return f;
    }
    if (settings.ProxyUse == u"True") {
        // Fields are counted from 0, and value() gives an empty string past the end, so a short
        // line fails the field-1 test instead of reading out of range.
        const QStringList proxy = settings.ProxyLine.split(u'\t');
        if (proxy.value(1).isEmpty()) {
            Failure f = Plain("PROXY_ADDRESS", Style::Information);
            f.Options = Tab::ProxyServers;
            return f;
        }
        // Only a field 3 of exactly "Y" makes field 4 required.
        if (proxy.value(3) == u"Y" && proxy.value(4).isEmpty()) {
            Failure f = Plain("PROXY_USER", Style::Information);
            f.Options = Tab::ProxyServers;
            return f;
        }
    }
    if (fields.Account.isEmpty()) {
        Failure f = Plain("NEED_SMTP_S", Style::PlainOk);
        f.Options = Tab::SmtpAccounts;
        return f;
    }
    struct Person {
        const QString& text;
        const char* emptyKey;
        const char* invalidKey;
        Field field;
    };
    // Sender is checked in full (empty, invalid, non-ASCII) before reply-to is looked at, so a bad
    // sender is reported even when reply-to is empty too.
    for (const Person& p : {Person{fields.Sender, "SENDER", "INVALID_SENDER", Field::Sender},
                            Person{fields.ReplyTo, "REPLY", "INVALID_REPLY", Field::ReplyTo}}) {
        // The trimmed, lowercased copy is what gets checked and what the failure quotes; the
        // fields themselves stay as typed.
        const QString value = SpaceTrim::Trim(p.text).toLower();
        if (value.isEmpty())
            return Failure{QString::fromLatin1(p.emptyKey), std::nullopt, Style::Information,
                           std::nullopt, p.field};
        if (!AddressCheck::CheckAddr(value))
            return Failure{QString::fromLatin1(p.invalidKey), value, Style::Exclamation,
                           std::nullopt, p.field};
        if (NonAsciiLocalPart(value))
            return NonAscii(value, p.field);
    }
    // A box of commas and blanks alone names nobody either.
    const auto nobody = [](const QString& text) {
        bool any = false;
        // The callback's result keeps the walk going while entries are blank and ends it at the
        // first one that is not, with any then true.
        RecipientEntry::Entries(text, [&any](QStringView entry) {
            any = !entry.trimmed().isEmpty();
            return !any;
        });
        return !any;
    };
    // All three boxes must name nobody for this failure, which always focuses To.
    if (nobody(fields.To) && nobody(fields.CC) && nobody(fields.BCC))
        return Failure{QStringLiteral("NEED_RECEIVERS"), std::nullopt, Style::Information,
                       std::nullopt, Field::To};
    struct Box {
        const QString& text;
        const char* key;
        Field field;
    };
    for (const Box& box :
         {Box{fields.To, "INVALID_TO", Field::To}, Box{fields.CC, "INVALID_CC", Field::CC},
          Box{fields.BCC, "INVALID_BCC", Field::BCC}}) {
        // Within one box an invalid entry is reported before a non-ASCII one, even when the
        // non-ASCII one comes earlier; CC is looked at only once To has passed both tests.
        if (const std::optional<QString> entry = FailingEntry(box.text))
            return Failure{QString::fromLatin1(box.key), *entry, Style::Exclamation, std::nullopt,
                           box.field};
        std::optional<QString> nonAscii;
        // A second walk over the same box; unlike sender and reply-to, the entry is tested and
        // quoted as written.
        RecipientEntry::Entries(box.text, [&nonAscii](QStringView entry) {
            if (NonAsciiLocalPart(entry.toString()))
                nonAscii = entry.toString();
            return !nonAscii;
        });
        if (nonAscii)
            return NonAscii(*nonAscii, box.field);
    }
    return std::nullopt;
}

std::optional<QString> SendChecks::FailingEntry(const QString& text) {
    std::optional<QString> failing;
    // Entries are checked as given, not trimmed or lowercased; the callback returns false once one
    // fails, so the first failing entry is the one kept.
    RecipientEntry::Entries(text, [&failing](QStringView entry) {
        if (!AddressCheck::CheckAddr(entry.toString()))
            failing = entry.toString();
        return !failing;
    });
    return failing;
}

} // namespace Mailcore
