#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace Mailcore {

// An attached file or folder of a template that still exists.
struct TemplateAttachment {
    QString Path; // full path as stored
    QString Name; // file or folder name without its path
    // Bytes, a folder's files to any depth; none for a file that claims no size and reads
    // longer than the list would wait for (TemplateReader::ExistingAttachments).
    std::optional<qint64> Size = 0;
    bool Folder = false;

    // Size in KB rounded to the nearest whole number, a half to the even neighbour.
    static qint64 SizeKB(qint64 bytes);
    // "name (n KB)", the text of the attachment list's item; the name alone without a size.
    QString Caption() const;

    // What the head cannot keep of a path: "|", which joins the paths there, or a line break
    // ("\n" for CR too), which would end the line. Nothing for a path it keeps whole.
    static std::optional<QChar> Unstorable(const QString& path);
};

// A template's head and content, read from its files and interpreted as the main window and
// the scheduler both take them. Comparisons with the head's keywords are exact, with case; the
// True/False flags read in any letter case (OptionFlag).
struct TemplateData {
    enum class Priority { High = 0, Normal = 1, Low = 2 };

    // False when the template has no head file; every other field is then left empty.
    bool Exists = false;

    QString Account;           // "SMTP Account": the account's e-mail address
    bool ActualSender = false; // "Sender Type" is "Actual"
    QString Sender;            // "Sender" as stored
    bool ActualReply = false;  // "Reply Receiver Type" is "Actual"
    QString ReplyReceiver;     // "Reply Receiver" as stored
    QString To;                // comma-separated entries, as stored
    QString CC;
    QString BCC;
    QString Subject;                       // decoded from the stored Base64 of its UTF-8 bytes
    QStringList AttachmentPaths;           // every stored path, in order
    QList<TemplateAttachment> Attachments; // those that still exist, in order
    bool ActualDate = false;               // "Date & Time" is "Actual"
    QDate DateValue;                       // invalid when the stored value gives none
    QTime TimeValue;                       // invalid when the stored value gives none
    bool PlainText = false;                // "Type" is "Plain"; otherwise HTML
    QString Encoding;                      // charset name as stored
    Priority MsgPriority = Priority::Low;
    bool OneByOne = false;       // "One By One" is "True"
    bool Receipt = false;        // "Receipt" is "True"
    QString Content;             // the body, plain text or the HTML document
    bool ContentMissing = false; // the content file is not there: Content is empty
};

} // namespace Mailcore
