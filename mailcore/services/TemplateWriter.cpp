/*
 * Saves a TemplateData into the templates folder. Write first completes or undoes any group change
 * left cut short, then resolves the name to its stored spelling and builds the content and head
 * paths. It stages three things in one AtomicFileGroup and commits them together: the UTF-8
 * content, the head update and, for an unlisted name, a list line. HeadValues turns the data into
 * ordered key/value pairs through the small text helpers below. The head update lays those pairs
 * over the head already stored and gives it an id.
 */
#include "mailcore/services/TemplateWriter.h"

#include "foundation/Base64.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateName.h"
#include "platform/charset/Ansi.h"
#include "platform/charset/Charset.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/ini/IniDocument.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace Mailcore {

namespace {

QString Flag(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Low, and any value outside the three named ones, leaves the switch and falls through to "Low".
QString PriorityText(TemplateData::Priority priority) {
    switch (priority) {
    case TemplateData::Priority::High:
        return QStringLiteral("High");
    case TemplateData::Priority::Normal:
        return QStringLiteral("Normal");
    case TemplateData::Priority::Low:
        break;
    }
    return QStringLiteral("Low");
}

// Otherwise the date is written as eight digits without separators, then a blank, then the 24-hour
// time with colons. Qt gives empty text for an invalid date or time, which leaves only the blank
// for that part.
QString DateText(const TemplateData& data) {
    if (data.ActualDate)
        return QStringLiteral("Actual");
    return data.DateValue.toString(QStringLiteral("yyyyMMdd")) + u' ' +
           data.TimeValue.toString(QStringLiteral("HH:mm:ss"));
}

// A profile value is one line: a line break inside would start a line of its own.
QString OneLine(QString text) {
    // "\r\n" is tried before the single characters, so a Windows line break becomes one blank
    // rather than two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.replace(lineBreak, QStringLiteral(" "));
}

// Base64 of the UTF-8 bytes on one line.
QString SubjectText(const QString& subject) {
    // The encoder's output may be split into lines; every CR and LF is removed so the value stays
    // on one profile line.
    QString encoded = Fundal::Base64().Encode(subject, QStringLiteral("utf-8"));
    return encoded.remove(u'\r').remove(u'\n');
}

} // namespace

TemplateWriter::TemplateWriter(QString templatesPath) : path_(std::move(templatesPath)) {}

Platform::IniFile::KeyValues TemplateWriter::HeadValues(const TemplateData& data) {
    auto type = [](bool actual) {
        return actual ? QStringLiteral("Actual") : QStringLiteral("Custom");
    };
    // The keys are stored in this order, followed by the ones appended below.
    Platform::IniFile::KeyValues values{
        {QStringLiteral("SMTP Account"), data.Account},
        {QStringLiteral("Sender Type"), type(data.ActualSender)},
        {QStringLiteral("Sender"), data.Sender},
        {QStringLiteral("Reply Receiver Type"), type(data.ActualReply)},
        {QStringLiteral("Reply Receiver"), data.ReplyReceiver},
        {QStringLiteral("To"), data.To},
        {QStringLiteral("CC"), data.CC},
        {QStringLiteral("BCC"), data.BCC},
        {QStringLiteral("Subject"), SubjectText(data.Subject)},
        {QStringLiteral("Attachments"), data.AttachmentPaths.join(u'|')},
        {QStringLiteral("Date & Time"), DateText(data)},
        {QStringLiteral("Type"), data.PlainText ? QStringLiteral("Plain") : QStringLiteral("HTML")},
    };
    // With an empty Encoding no key is set, so an Encoding the stored head already holds is kept
    // as it is.
    if (!data.Encoding.isEmpty())
        values.append({QStringLiteral("Encoding"), data.Encoding});
    values.append({QStringLiteral("Priority"), PriorityText(data.MsgPriority)});
    values.append({QStringLiteral("One By One"), Flag(data.OneByOne)});
    values.append({QStringLiteral("Receipt"), Flag(data.Receipt)});
    return values;
}

TemplateWriter::Result TemplateWriter::Write(const QString& name, const TemplateData& data) const {
    // Recovery comes first, so the head and list read below are never those of a half-applied
    // change.
    Platform::AtomicFileGroup::Recover(path_);
    Result result;
    result.Name = TemplateName::Resolve(path_, name);
    const QString dll = QStringLiteral(".dll");
    const QString content = SafeName::FilePath(path_, QStringLiteral("content_"), result.Name, dll);
    const QString head = SafeName::FilePath(path_, QStringLiteral("head_"), result.Name, dll);
    // An unsafe name yields empty paths; the Result then has Written false and no FailedFile, and
    // no file is touched.
    if (content.isEmpty() || head.isEmpty())
        return result;
    // If the content cannot be converted, the content file is named as failed before any file is
    // staged.
    const auto contentBytes =
        Platform::Charset::ToBytes(data.Content, QStringLiteral("utf-8"), true);
    if (!contentBytes) {
        result.FailedFile = content;
        return result;
    }
    // Content, head and list line change together: a crash or a failed write leaves the old
    // template whole.
    Platform::AtomicFileGroup group(path_);
    group.Replace(QFileInfo(content).fileName(), *contentBytes);
    const auto values = HeadValues(data);
    // The callback receives the current head bytes, or nothing when there is no head; a new head
    // starts from an empty document. Keys not in values stay as they were.
    group.Update(QFileInfo(head).fileName(), [&](const std::optional<QByteArray>& current) {
        Platform::IniDocument document(current ? Platform::Ansi::Decode(*current) : QString());
        for (const auto& [key, value] : values)
            document.SetValue(QStringLiteral("Head"), key, OneLine(value));
        TemplateId::Give(document); // a new template's first save; later ones keep it
        return std::optional<QByteArray>(Platform::Ansi::Encode(document.ToText()));
    });
    const QString list = TemplateName::ListFile(path_);
    // Only an unlisted name is appended, so saving the same template again never adds a second
    // list line.
    if (!TemplateName::Listed(list, result.Name))
        group.Update(QFileInfo(list).fileName(), [&](const std::optional<QByteArray>& current) {
            // A missing list file starts as empty bytes.
            QByteArray bytes = current.value_or(QByteArray());
            // A last line left without its end gets one, so the name stays a line of its own.
            if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
                bytes += "\r\n";
            return std::optional<QByteArray>(bytes + Platform::Ansi::Encode(result.Name + "\r\n"));
        });
    // Commit returns the first file it could not change; the group then leaves every file as it
    // was.
    if (const auto failed = group.Commit()) {
        result.FailedFile = *failed;
        return result;
    }
    result.Written = true;
    return result;
}

} // namespace Mailcore
