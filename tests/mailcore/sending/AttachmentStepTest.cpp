/*
 * Tests AttachmentStep::Attach, which turns attachment rows into message attachments. Files are
 * attached in place, and each folder is zipped into the zips folder, which is emptied first. A
 * folder whose archive name is taken gets a number in front, and an empty folder gets a marker
 * file. One log line lists the rows. Attach returns something falsy on success, or a failure
 * naming the path and whether the row was missing, and in that case it attaches and logs nothing.
 */
#include "mailcore/sending/AttachmentStep.h"
#include "smtp/Message.h"
#include "tests/mailcore/sending/TestFiles.h"
#include "tests/mailcore/sending/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

using Mailcore::AttachmentStep;
using Mailcore::SendLog;
using Mailcore::ZipsFolder;

using MailcoreTest::WriteFile;

namespace {

QStringList Attached(Qpx::Message& msg) {
    QStringList out;
    // Attachment items are read with indexes from 1 up to Count(), and each one is shown as
    // "FileName|FullName".
    for (qint16 i = 1; i <= msg.Attachs()->Count(); ++i)
        out << msg.Attachs()->Item(i)->FileName() + u'|' + msg.Attachs()->Item(i)->FullName();
    return out;
}

// Returns empty bytes when the file cannot be opened, for example a log that was never created.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AttachmentStep, FilesAsTheyAreFoldersAsNumberedArchives) {
    QTemporaryDir tmp;
    const QString zipsPath = tmp.filePath(u"zips"_qs);
    const ZipsFolder zips(zipsPath);
    WriteFile(zipsPath + u"/old.zip", "left from the last send");
    WriteFile(tmp.filePath(u"a/report.pdf"_qs), "%PDF");
    WriteFile(tmp.filePath(u"b/Docs/one.txt"_qs), "one");
    WriteFile(tmp.filePath(u"c/Docs/two.txt"_qs), "two");
    QDir().mkpath(tmp.filePath(u"d/Empty"_qs));
    const QStringList rows{tmp.filePath(u"a/report.pdf"_qs), tmp.filePath(u"b/Docs"_qs),
                           tmp.filePath(u"c/Docs"_qs), tmp.filePath(u"d/Empty"_qs)};
    const SendLog log(tmp.filePath(u"x.log"_qs));

    Qpx::Message msg;
    EXPECT_FALSE(AttachmentStep::Attach(msg, rows, zips, log));
    // Both Docs folders would be Docs.zip, so the second becomes 0Docs.zip. The empty folder still
    // gets Empty.zip, because its marker file gives the archive an entry.
    EXPECT_EQ(Attached(msg),
              (QStringList{u"report.pdf|"_qs + rows[0], u"Docs.zip|"_qs + zipsPath + u"/Docs.zip",
                           u"0Docs.zip|"_qs + zipsPath + u"/0Docs.zip",
                           u"Empty.zip|"_qs + zipsPath + u"/Empty.zip"}));
    EXPECT_FALSE(QFile::exists(zipsPath + u"/old.zip"));
    // The log holds one CRLF-ended line: "Attachments: " and every row joined by "; ".
    EXPECT_EQ(ReadAll(log.Path()), (u"Attachments: "_qs + rows.join(u"; ") + u"\r\n").toUtf8());
    // ReadZip returns an object whose "entries" keys are the archive's entry names. Having only
    // two.txt proves that 0Docs.zip came from c/Docs.
    EXPECT_EQ(MailcoreTest::ReadZip(zipsPath + u"/0Docs.zip")[u"entries"].toObject().keys(),
              QStringList{u"two.txt"_qs});
    EXPECT_TRUE(QFile::exists(rows[3] + u"/you-got-an-empty-folder.txt"));
}

// Only an ordinary user meets a folder it may not write to: its marker travels in the archive.
TEST(AttachmentStep, AnEmptyFolderTheUserMayNotWriteToTravelsWithItsMarker) {
    // Root can write into a 0555 folder, so the marker could not be kept out of it.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into every folder";
    QTemporaryDir tmp;
    const QString locked = tmp.filePath(u"Locked"_qs);
    QDir().mkpath(locked);
    // 0555 allows reading and listing the folder but not writing to it.
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const QString zipsPath = tmp.filePath(u"zips"_qs);
    Qpx::Message msg;
    EXPECT_FALSE(AttachmentStep::Attach(msg, {locked}, ZipsFolder(zipsPath),
                                        SendLog(tmp.filePath(u"x.log"_qs))));
    EXPECT_EQ(Attached(msg), QStringList{u"Locked.zip|"_qs + zipsPath + u"/Locked.zip"});
    const QJsonObject entries =
        MailcoreTest::ReadZip(zipsPath + u"/Locked.zip")[u"entries"].toObject();
    EXPECT_EQ(entries.keys(), QStringList{u"you-got-an-empty-folder.txt"_qs});
    // The marker reaches the archive without being written into the locked folder.
    EXPECT_FALSE(QFile::exists(locked + u"/you-got-an-empty-folder.txt"));
    // Gives back write permission so that QTemporaryDir can delete the folder.
    chmod(QFile::encodeName(locked).constData(), 0700);
}

// A message must not go out without a file the user attached: a row that is gone, or is no
// regular file, stops the step with its path, before anything is attached or logged.
TEST(AttachmentStep, ARowThatIsGoneOrNoFileStopsTheStepNamingIt) {
    QTemporaryDir tmp;
    const QString pipe = tmp.filePath(u"pipe"_qs);
    // The FIFO exists but is not a regular file, and neither is /dev/zero, so both count as
    // missing rows like a deleted file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    WriteFile(tmp.filePath(u"a.txt"_qs), "a");
    for (const QString& bad : {tmp.filePath(u"gone.txt"_qs), pipe, u"/dev/zero"_qs}) {
        const SendLog log(tmp.filePath(u"x.log"_qs));
        Qpx::Message msg;
        // a.txt is a valid row placed before the bad one. The check then shows that the whole step
        // stops with nothing attached, even though an earlier row was fine.
        const auto failed = AttachmentStep::Attach(msg, {tmp.filePath(u"a.txt"_qs), bad},
                                                   ZipsFolder(tmp.filePath(u"zips"_qs)), log);
        ASSERT_TRUE(failed) << bad.toStdString();
        EXPECT_EQ(failed->path, bad);
        EXPECT_TRUE(failed->missing);
        EXPECT_STREQ(failed->TipKey(), "ATTACH_MISSING");
        // No log file is created when the step stops on a row.
        EXPECT_FALSE(QFile::exists(log.Path()));
    }
}

TEST(AttachmentStep, NoRowsStillEmptiesZipsAndLogsNothing) {
    QTemporaryDir tmp;
    WriteFile(tmp.filePath(u"zips/Docs.zip"_qs), "z");
    const SendLog log(tmp.filePath(u"x.log"_qs));
    Qpx::Message msg;
    // An empty row list still clears old archives, leaves the message without attachments and
    // writes no log.
    EXPECT_FALSE(AttachmentStep::Attach(msg, {}, ZipsFolder(tmp.filePath(u"zips"_qs)), log));
    EXPECT_FALSE(QFile::exists(tmp.filePath(u"zips/Docs.zip"_qs)));
    EXPECT_FALSE(QFile::exists(log.Path()));
    EXPECT_EQ(msg.Attachs()->Count(), 0);
}

TEST(AttachmentStep, FolderThatCannotBeArchivedEndsTheStep) {
    QTemporaryDir tmp;
    WriteFile(tmp.filePath(u"Docs/a.txt"_qs), "a");
    // The zips path is a file, so no archive can be written there.
    WriteFile(tmp.filePath(u"zips"_qs), "not a folder");
    const QString before = QDir::currentPath();
    // The working folder becomes tmp, so an archive written to a relative or empty zips path would
    // appear there and be caught at the end.
    QDir::setCurrent(tmp.path());
    // A zips path that is no real folder path: nothing is written into the current folder.
    for (const QString& zipsPath : {tmp.filePath(u"zips"_qs), u"rel"_qs, QString()}) {
        const SendLog log(tmp.filePath(u"x.log"_qs));
        Qpx::Message msg;
        const auto failed =
            AttachmentStep::Attach(msg, {tmp.filePath(u"Docs"_qs)}, ZipsFolder(zipsPath), log);
        ASSERT_TRUE(failed) << zipsPath.toStdString();
        EXPECT_EQ(failed->path, tmp.filePath(u"Docs"_qs));
        // missing is false here, which tells an archiving failure apart from a row that is gone.
        EXPECT_FALSE(failed->missing);
        EXPECT_EQ(msg.Attachs()->Count(), 0);
        EXPECT_FALSE(QFile::exists(log.Path()));
    }
    // Restores the working folder before the final check, so the check uses an absolute path into
    // tmp.
    QDir::setCurrent(before);
    EXPECT_FALSE(QFile::exists(tmp.filePath(u"rel"_qs)));
}
