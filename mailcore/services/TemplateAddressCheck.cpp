/*
 * Checks a template's addresses before it is sent or scheduled. Refused reads the stored head,
 * checks Sender and Reply Receiver when they are set, joins To, CC and BCC into one comma list and
 * checks each entry, returning the first one refused. CheckStored and CheckTemplateAddrs reduce
 * that result to yes or no.
 */
#include "mailcore/services/TemplateAddressCheck.h"

#include "mailcore/data/AddressCheck.h"
#include "mailcore/recipients/RecipientEntry.h"
#include "mailcore/services/TemplateReader.h"

#include <utility>

namespace Mailcore {

namespace {

void EndWithComma(QString& list) {
    if (!list.isEmpty() && !list.trimmed().endsWith(u','))
        list += QStringLiteral(", ");
}

} // namespace

TemplateAddressCheck::TemplateAddressCheck(QString templatesPath)
    : path_(std::move(templatesPath)) {}

QString TemplateAddressCheck::RecipientList(const QString& to, const QString& cc,
                                            const QString& bcc) {
    QString list = to.trimmed();
    EndWithComma(list);
    list += cc.trimmed();
    EndWithComma(list);
    list += bcc.trimmed();
    // This drops the comma left by empty fields: To "a@x", CC and BCC empty gives "a@x, " after
    // the first join, nothing more is added, and this trims it back to "a@x".
    if (list.trimmed().endsWith(u','))
        list = list.trimmed().chopped(1);
    return list;
}

bool TemplateAddressCheck::CheckTemplateAddrs(const QString& templateName) const {
    const auto stored = TemplateReader(path_).ReadStored(templateName);
    return stored && CheckStored(*stored);
}

bool TemplateAddressCheck::CheckStored(const TemplateReader::Stored& stored) {
    return !Refused(stored);
}

std::optional<QString> TemplateAddressCheck::Refused(const TemplateReader::Stored& stored) {
    const auto value = [&](const char* key) {
        return stored.Value(QString::fromLatin1(key)).trimmed();
    };
    for (const char* key : {"Sender", "Reply Receiver"}) {
        const QString entry = value(key);
        if (!entry.isEmpty() && !AddressCheck::CheckAddr(entry))
            return entry;
    }
    const QString list = RecipientList(value("To"), value("CC"), value("BCC"));
    // An empty string rather than nothing is returned, so CheckStored treats a template with no
    // recipient at all as refused.
    if (list.isEmpty())
        return QString();
    // A single entry is checked as it stands, so a space left before a dropped comma fails.
    const QList<QStringView> parts = RecipientEntry::Separated(list);
    if (parts.size() == 1)
        return AddressCheck::CheckAddr(list) ? std::nullopt : std::optional<QString>(list);
    for (const QStringView part : parts) {
        const QString entry = part.trimmed().toString();
        if (!AddressCheck::CheckAddr(entry))
            return entry;
    }
    return std::nullopt;
}

} // namespace Mailcore
