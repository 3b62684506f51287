#include "mailcore/services/TemplateWriter.h"

#include "foundation/Base64.h"
#include "foundation/TxtFile.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/services/TemplateName.h"

#include <QFileInfo>

#include <utility>

namespace Mailcore {

namespace {

QString Flag(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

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

QString DateText(const TemplateData& data) {
    if (data.ActualDate)
        return QStringLiteral("Actual");
    return data.DateValue.toString(QStringLiteral("yyyyMMdd")) + u' ' +
           data.TimeValue.toString(QStringLiteral("HH:mm:ss"));
}

QString AttachmentsText(const QStringList& paths) {
    QStringList kept;
    for (const QString& path : paths)
        if (QFileInfo::exists(path))
            kept << path;
    return kept.join(u'|');
}

// Base64 of the UTF-8 bytes on one line.
QString SubjectText(const QString& subject) {
    QString encoded = Fundal::Base64().Encode(subject, QStringLiteral("utf-8"));
    return encoded.remove(u'\r').remove(u'\n');
}

} // namespace

TemplateWriter::TemplateWriter(QString templatesPath) : path_(std::move(templatesPath)) {}

Platform::IniFile::KeyValues TemplateWriter::HeadValues(const TemplateData& data) {
    auto type = [](bool actual) {
        return actual ? QStringLiteral("Actual") : QStringLiteral("Custom");
    };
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
        {QStringLiteral("Attachments"), AttachmentsText(data.AttachmentPaths)},
        {QStringLiteral("Date & Time"), DateText(data)},
        {QStringLiteral("Type"), data.PlainText ? QStringLiteral("Plain") : QStringLiteral("HTML")},
    };
    if (!data.Encoding.isEmpty())
        values.append({QStringLiteral("Encoding"), data.Encoding});
    values.append({QStringLiteral("Priority"), PriorityText(data.MsgPriority)});
    values.append({QStringLiteral("One By One"), Flag(data.OneByOne)});
    values.append({QStringLiteral("Receipt"), Flag(data.Receipt)});
    return values;
}

TemplateWriter::Result TemplateWriter::Write(const QString& name, const TemplateData& data) const {
    Result result;
    result.Name = TemplateName::Resolve(path_, name);
    const QString dll = QStringLiteral(".dll");
    const QString content = SafeName::FilePath(path_, QStringLiteral("content_"), result.Name, dll);
    const QString head = SafeName::FilePath(path_, QStringLiteral("head_"), result.Name, dll);
    if (content.isEmpty() || head.isEmpty())
        return result;
    const Fundal::TxtFile txt;
    if (!txt.WriteByCharset(content, data.Content, QStringLiteral("utf-8"))) {
        result.FailedFile = content;
        return result;
    }
    if (!Platform::IniFile::Write(head, QStringLiteral("Head"), HeadValues(data))) {
        result.FailedFile = head;
        return result;
    }
    const QString list = TemplateName::ListFile(path_);
    if (!TemplateName::Listed(list, result.Name) && !txt.AppendLine(list, result.Name)) {
        result.FailedFile = list;
        return result;
    }
    result.Written = true;
    return result;
}

} // namespace Mailcore
