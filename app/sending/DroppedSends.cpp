/*
 * Records sends that never began and reports them once at the next start. Record writes each send
 * into the current send log as its own block: separator, begin stamp, description, and Reason as
 * its error. It also appends the descriptions to a notice file in the data folder. TakeNotice
 * reads that file, deletes it, and returns Reason followed by every kept description. Notices from
 * several runs pile up until one is taken.
 */
#include "app/sending/DroppedSends.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/sending/SendLog.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/StoredFile.h"
#include "smtp/SubjectText.h"

#include <QDateTime>
#include <QFile>

namespace Tavrel {

QString DroppedSends::Describe(const QString& subject, const QString& to) {
    // Line breaks are removed from the recipients, so each description stays exactly two lines
    // joined by CRLF.
    return QStringLiteral("Subject: ") + Qpx::SubjectText::Clean(subject) +
           QStringLiteral("\r\nTo: ") + QString(to).remove(u'\r').remove(u'\n');
}

QString DroppedSends::Reason() {
    return QStringLiteral("Not sent: the program ended before the message body came from the "
                          "editor, so the send never began.");
}

QString DroppedSends::NoticeFile() {
    return Mailcore::DataFolders::Paths().DataPath + QStringLiteral("/unsent.txt");
}

bool DroppedSends::Record(const QStringList& sends) {
    // Nothing to write counts as success, and neither the log nor the notice file is touched.
    if (sends.isEmpty())
        return true;
    const Mailcore::SendLog log =
        Mailcore::SendLog::Current(Mailcore::DataFolders::Paths().psLogsPath);
    for (const QString& send : sends) {
        log.Append(Mailcore::SendLog::Separator());
        log.Append(QStringLiteral("Begin: "),
                   Mailcore::SendLog::Stamp(QDateTime::currentDateTime()));
        log.Append(send);
        log.Append(QStringLiteral("Error: "), Reason());
        // End closes each send's block with the current time, so every dropped send reads as a
        // finished entry of its own.
        log.End(QDateTime::currentDateTime());
    }
    // An earlier notice not yet shown is kept too.
    const bool kept = Platform::AtomicFile::Update(
        NoticeFile(), [&sends](const std::optional<QByteArray>& current) {
            // Nothing only for a notice not there yet: one that cannot be read fails the update.
            QByteArray text = current.value_or(QByteArray());
            // Each description ends in a blank line, so entries added by different runs stay
            // apart.
            for (const QString& send : sends)
                text += send.toUtf8() + "\r\n\r\n";
            return std::optional<QByteArray>(text);
        });
    // False when the notice update failed or the log reported any failure during the appends.
    return kept && log.Failure().isEmpty();
}

QString DroppedSends::TakeNotice() {
    const auto read = Platform::StoredFile::Read(NoticeFile(), Platform::StoredFile::Kind::Record);
    // No notice kept: an empty string, meaning nothing to tell.
    if (read.status == Platform::StoredFile::Status::Missing)
        return {};
    // Removed before the read result is checked, so an unreadable notice is reported once and not
    // at every start.
    QFile::remove(NoticeFile());
    if (!read.Ok())
        return QStringLiteral("The list of messages that an earlier run did not send could not "
                              "be read: ") +
               read.why;
    // trimmed drops the blank line that followed the last entry.
    return Reason() + QStringLiteral("\n\n") + QString::fromUtf8(read.bytes).trimmed();
}

} // namespace Tavrel
