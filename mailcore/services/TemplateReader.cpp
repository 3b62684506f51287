/*
 * Reads a template's head and content files from the templates folder and turns them into
 * TemplateData. ReadStored does the file work under the folder lock: it resolves the name, loads
 * the head as INI, reads and decodes the content, and reports why a file that exists could not be
 * read. Read then interprets each head key. Attachment paths are split on "|" and checked against
 * the file system; a file that reports no size is measured by reading it.
 */
#include "mailcore/services/TemplateReader.h"

#include "foundation/FileSystemObject.h"
#include "mailcore/data/OptionFlag.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/services/StoredSubject.h"
#include "mailcore/services/TemplateName.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderLock.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextLimit.h"

#include <QFileInfo>

#include <utility>

namespace Mailcore {

namespace {

constexpr QLatin1StringView HeadSection("Head");

// "YYYYMMDD HH:MM:SS": the date from the first eight characters, the time from the last eight.
QDate DateOf(const QString& value) {
    bool okYear = false, okMonth = false, okDay = false;
    const int year = value.mid(0, 4).toInt(&okYear);
    const int month = value.mid(4, 2).toInt(&okMonth);
    const int day = value.mid(6, 2).toInt(&okDay);
    // Each part must parse as a number, and QDate then refuses impossible values, so a month of 13
    // gives an invalid date rather than one rolled over.
    return okYear && okMonth && okDay ? QDate(year, month, day) : QDate();
}

QTime TimeOf(const QString& value) {
    // Only the last eight characters are parsed, so a value without a time in that spot gives an
    // invalid QTime.
    return QTime::fromString(value.right(8), QStringLiteral("HH:mm:ss"));
}

// The size of a file that claims none (those under /proc) as reading it gives: the list is
// filled on the GUI thread, so only up to a bound, without waiting on the file. None past the
// bound or when it cannot be read.
std::optional<qint64> ReadSize(const QString& path) {
    // The file is read in 64 KiB chunks while the total is at most 1 MiB: a file of exactly 1 MiB
    // still gets its size on the seventeenth read, which returns nothing, while anything longer
    // stops there with none.
    constexpr qint64 bound = 1024 * 1024;
    QFile file;
    if (!Platform::StoredFile::Open(path, Platform::StoredFile::Kind::Copied, file))
        return std::nullopt;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 size = 0;
    while (size <= bound) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return size;
        size += got;
    }
    return std::nullopt;
}

} // namespace

qint64 TemplateAttachment::SizeKB(qint64 bytes) {
    const qint64 whole = bytes / 1024;
    const qint64 rest = bytes % 1024;
    // Rounds half to even: 1536 bytes is 1 whole plus a tie with an odd whole, so 2; 2560 is 2
    // plus a tie, so 2; 1537 passes the tie and gives 2.
    if (rest * 2 > 1024 || (rest * 2 == 1024 && whole % 2 == 1))
        return whole + 1;
    return whole;
}

QString TemplateAttachment::Caption() const {
    if (!Size)
        return Name;
    return Name + QStringLiteral(" (") + QString::number(SizeKB(*Size)) + QStringLiteral(" KB)");
}

std::optional<QChar> TemplateAttachment::Unstorable(const QString& path) {
    if (path.contains(u'|'))
        return u'|';
    if (path.contains(u'\n') || path.contains(u'\r'))
        return u'\n';
    return std::nullopt;
}

TemplateReader::TemplateReader(QString templatesPath) : path_(std::move(templatesPath)) {}

QString TemplateReader::HeadFile(const QString& templateName) const {
    // Both file paths go through Resolve, so a case variant of a listed name reads the listed
    // template's files.
    return SafeName::FilePath(path_, QStringLiteral("head_"),
                              TemplateName::Resolve(path_, templateName), QStringLiteral(".dll"));
}

QString TemplateReader::ContentFile(const QString& templateName) const {
    return SafeName::FilePath(path_, QStringLiteral("content_"),
                              TemplateName::Resolve(path_, templateName), QStringLiteral(".dll"));
}

QList<TemplateAttachment> TemplateReader::ExistingAttachments(const QStringList& paths) {
    const Fundal::FileSystemObject fso;
    QList<TemplateAttachment> items;
    for (const QString& path : paths) {
        // A path that is neither an existing file nor a folder is dropped, so Attachments can be
        // shorter than AttachmentPaths.
        if (const auto file = fso.FileExists(path) ? fso.GetFile(path) : std::nullopt) {
            // A size of zero or less is taken as unknown and measured by reading, so a truly empty
            // file still comes back as 0.
            const std::optional<qint64> size = file->Size > 0 ? file->Size : ReadSize(path);
            items << TemplateAttachment{file->Path, QFileInfo(path).fileName(), size, false};
        } else if (const auto folder = fso.GetFolder(path)) {
            items << TemplateAttachment{folder->Path, QFileInfo(path).fileName(), folder->Size,
                                        true};
        }
    }
    return items;
}

QString TemplateReader::Stored::Value(const QString& key) const {
    return Platform::IniFile::Read(Head, HeadSection, key);
}

std::optional<TemplateReader::Stored> TemplateReader::ReadStored(const QString& templateName,
                                                                 QString* unreadable) const {
    using Platform::StoredFile;
    // The same lock every writer of the folder holds: no save, rename or delete goes on while
    // the head and the content are read.
    Platform::AtomicFileGroup::Recover(path_);
    const Platform::FolderLock lock(path_, false);
    const QString head = HeadFile(templateName);
    // An empty head path reads as a missing template, with no reason given.
    if (head.isEmpty())
        return std::nullopt;
    // The reason is recorded only when the caller asked for one, and the result is always empty,
    // so each failure returns through this.
    const auto tell = [unreadable](const QString& why) {
        if (unreadable)
            *unreadable = why;
        return std::nullopt;
    };
    auto document = Platform::IniFile::Load(head);
    if (!document) {
        // Asked again only to say why: refused, not read, or a line above the limit.
        const auto again = StoredFile::Read(head, StoredFile::Kind::Record);
        // A head that is not there is simply absent, not unreadable.
        if (again.status == StoredFile::Status::Missing)
            return std::nullopt;
        // When the raw read succeeds although the INI load failed, the head is taken to be over
        // the line limit.
        return tell(again.Ok() ? Platform::TextLimit::Refusal(head) : again.why);
    }
    // A content that is not there reads as empty; one there but not read never does.
    const auto content = StoredFile::Read(ContentFile(templateName), StoredFile::Kind::Content);
    if (!content.Ok() && content.status != StoredFile::Status::Missing)
        return tell(content.why);
    using Platform::TextEncoding;
    return Stored{std::move(*document),
                  TextEncoding::Decode(content.bytes, TextEncoding::Detect(content.bytes)),
                  content.status == StoredFile::Status::Missing};
}

TemplateData TemplateReader::Read(const QString& templateName, QString* unreadable) const {
    TemplateData data;
    const auto stored = ReadStored(templateName, unreadable);
    // A missing and an unreadable template both give Exists false; only the text in unreadable
    // tells them apart.
    if (!stored)
        return data;
    const auto value = [&](const char* key) {
        return stored->Value(QString::fromLatin1(key));
    };
    data.Exists = true;
    data.Account = value("SMTP Account");
    data.ActualSender = value("Sender Type") == u"Actual";
    data.Sender = value("Sender");
    data.ActualReply = value("Reply Receiver Type") == u"Actual";
    data.ReplyReceiver = value("Reply Receiver");
    data.To = value("To");
    data.CC = value("CC");
    data.BCC = value("BCC");
    // Only the text is kept; whether the value was in the stored form is not passed on.
    data.Subject = StoredSubject::Read(value("Subject")).Text;
    const QString attachments = value("Attachments");
    if (!attachments.isEmpty())
        data.AttachmentPaths = attachments.split(u'|');
    data.Attachments = ExistingAttachments(data.AttachmentPaths);
    const QString when = value("Date & Time");
    data.ActualDate = when == u"Actual";
    // "Actual" leaves both date and time invalid, as does any value that is not in the stored
    // form.
    if (!data.ActualDate) {
        data.DateValue = DateOf(when);
        data.TimeValue = TimeOf(when);
    }
    data.PlainText = value("Type") == u"Plain";
    data.Encoding = value("Encoding");
    const QString priority = value("Priority");
    // Any value other than exactly "High" or "Normal", an empty one included, reads as Low.
    data.MsgPriority = priority == u"High"     ? TemplateData::Priority::High
                       : priority == u"Normal" ? TemplateData::Priority::Normal
                                               : TemplateData::Priority::Low;
    data.OneByOne = OptionFlag::IsTrue(value("One By One"));
    data.Receipt = OptionFlag::IsTrue(value("Receipt"));
    data.Content = stored->Content;
    data.ContentMissing = stored->ContentMissing;
    return data;
}

} // namespace Mailcore
