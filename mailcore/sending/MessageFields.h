#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace Mailcore {

struct TemplateData;

// The fields of one message as the user or a template gives them, the send procedure's input.
struct MessageFields {
    enum class Priority { High, Normal, Low };

    QString Account; // the chosen account's e-mail address
    QString Sender;  // an address, or a display name, a space and the address in <>
    QString ReplyTo;
    QString To; // entries separated by ","
    QString CC;
    QString BCC;
    bool ActualDate = true; // false: DateValue and TimeValue apply
    QDate DateValue;
    QTime TimeValue;
    bool PlainText = false; // false: HTML
    QString CharSet;        // empty: none chosen
    Priority MsgPriority = Priority::Normal;
    bool Receipt = false;
    bool OneByOne = false;
    QStringList Attachments; // full paths of files and folders, in list order
    QString Subject;
    QString Content;

    // The charset name of the entry ("name | caption") whose caption equals the shown one;
    // empty when none does.
    static QString CharSetFor(const QString& caption, const QStringList& entries);

    // A stored template's fields, as a send without a window takes them.
    static MessageFields FromTemplate(const TemplateData& data);
};

} // namespace Mailcore
