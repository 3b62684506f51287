/*
 * Tests TemplateReader on copies of fixture templates in a temporary folder. A test may overwrite
 * keys in the head file of "Weekly Report" through the INI helper and then read the template back
 * as TemplateData. It also checks the static helpers the reader relies on: ExistingAttachments,
 * with captions sized by TemplateAttachment::SizeKB, and StoredSubject::Read, which tells a
 * subject in its stored Base64 form from one to be read as written.
 */
#include "mailcore/services/TemplateReader.h"
#include "mailcore/services/StoredSubject.h"

#include "platform/ini/IniFile.h"

#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using Mailcore::TemplateAttachment;
using Mailcore::TemplateData;
using Mailcore::TemplateReader;

namespace {

// The macro must expand to a string literal, since it is joined to the next literal at compile
// time.
const QString Fixtures = QStringLiteral(CORVIMO_TEST_DATA_DIR "/services/templates");

class TemplateReaderTest : public ::testing::Test {
protected:
    TemplateReaderTest() {
        QDir().mkpath(folder);
        // Working on copies keeps the fixtures themselves untouched when Set rewrites a head file.
        // Only files are copied, not sub-folders.
        for (const QString& name : QDir(Fixtures).entryList(QDir::Files))
            QFile::copy(Fixtures + u'/' + name, folder + u'/' + name);
    }
    void Set(const QString& key, const QString& value) {
        // The path comes from reader.HeadFile, so the test writes exactly the file the reader
        // loads.
        Platform::IniFile::Write(reader.HeadFile("Weekly Report"), "Head", key, value);
    }
    TemplateData Weekly() const { return reader.Read("Weekly Report"); }

    ServicesTestFiles files;
    QString folder = files.Path("templates");
    TemplateReader reader{folder};
};

TEST_F(TemplateReaderTest, ReadsEveryFieldOfAStoredTemplate) {
    const TemplateData data = Weekly();
    ASSERT_TRUE(data.Exists);
    EXPECT_EQ(data.Account, "reports@example.org");
    EXPECT_FALSE(data.ActualSender);
    EXPECT_EQ(data.Sender, "Report Desk <desk@example.org>");
    EXPECT_TRUE(data.ActualReply);
    EXPECT_EQ(data.ReplyReceiver, "replies@example.org");
    EXPECT_EQ(data.To, "ann@example.org, Bob Lee <bob@example.org>");
    EXPECT_EQ(data.CC, "cc@example.org");
    EXPECT_EQ(data.BCC, "");
    EXPECT_EQ(data.Subject, QStringLiteral("Grüße – Wochenbericht {Long Date}"));
    EXPECT_TRUE(data.AttachmentPaths.isEmpty());
    EXPECT_FALSE(data.ActualDate);
    EXPECT_EQ(data.DateValue, QDate(2024, 2, 29));
    EXPECT_EQ(data.TimeValue, QTime(18, 5, 0));
    EXPECT_FALSE(data.PlainText);
    EXPECT_EQ(data.Encoding, "utf-8");
    EXPECT_EQ(data.MsgPriority, TemplateData::Priority::High);
    EXPECT_TRUE(data.OneByOne);
    EXPECT_TRUE(data.Receipt);
    EXPECT_EQ(data.Content, QStringLiteral("<html><body><p>Hallo {First Name of The "
                                           "Recipient},</p>\r\n<p>Grüße</p></body></html>"));

    const TemplateData old = reader.Read("Old One");
    EXPECT_TRUE(old.PlainText);
    EXPECT_EQ(old.MsgPriority, TemplateData::Priority::Normal);
    EXPECT_EQ(old.Content, "Plain body\r\nsecond line");
}

TEST_F(TemplateReaderTest, MissingHeadOrUnsafeNameGivesNoTemplate) {
    // A real head file now sits in the parent of the templates folder, so a name that reached
    // outside the folder could find a template there; every name below must still give none.
    QFile::copy(folder + "/head_Weekly Report.dll", files.Path("head_x.dll"));
    for (const QString& name : {QString("Nothing here"), QString("../x"), QString("..\\x"),
                                QString("a\nb"), QString(".."), QString(".")}) {
        EXPECT_FALSE(reader.Read(name).Exists) << qPrintable(name);
        EXPECT_TRUE(reader.Read(name).Content.isEmpty());
    }
}

// The keywords count only in their exact form; True/False flags in any letter case.
TEST_F(TemplateReaderTest, KeywordsCountOnlyInTheirExactForm) {
    Set("Priority", "high");
    Set("One By One", "tRUE");
    Set("Receipt", "yes");
    Set("Type", "plain");
    Set("Sender Type", "actual");
    Set("Date & Time", "Actual");
    TemplateData data = Weekly();
    // The fixture's own priority is replaced by lower-case "high", which is not the keyword and
    // reads as Low. "tRUE" counts as true while "yes" does not, and "Actual" sets ActualDate and
    // leaves DateValue invalid.
    EXPECT_EQ(data.MsgPriority, TemplateData::Priority::Low);
    EXPECT_TRUE(data.OneByOne);
    EXPECT_FALSE(data.Receipt);
    EXPECT_FALSE(data.PlainText);
    EXPECT_FALSE(data.ActualSender);
    EXPECT_TRUE(data.ActualDate);
    EXPECT_FALSE(data.DateValue.isValid());

    // An unknown value clears the actual flag as well as the stored date and time.
    Set("Date & Time", "someday");
    data = Weekly();
    EXPECT_FALSE(data.ActualDate);
    EXPECT_FALSE(data.DateValue.isValid());
    EXPECT_FALSE(data.TimeValue.isValid());
}

TEST_F(TemplateReaderTest, AttachmentsKeepOnlyExistingFilesAndFoldersWithTheirSizes) {
    const QString file = files.Path("a.txt");
    ServicesTestFiles::WriteBytes(file, QByteArray(1536, 'a'));
    const QString folderPath = files.Path("docs");
    QDir().mkpath(folderPath + "/sub");
    ServicesTestFiles::WriteBytes(folderPath + "/one.bin", QByteArray(1000, 'x'));
    ServicesTestFiles::WriteBytes(folderPath + "/sub/two.bin", QByteArray(3000, 'y'));
    const QString gone = files.Path("gone.txt");
    // Paths are joined with "|", the separator the reader splits on, and file is listed twice.
    Set("Attachments", QStringList{file, gone, folderPath, file}.join(u'|'));

    const TemplateData data = Weekly();
    // AttachmentPaths keeps all four raw entries, while Attachments drops the missing one and
    // keeps the duplicate. The file's 1536 bytes are 1.5 KB, a half that rounds to even, giving 2
    // KB. The folder counts its sub-folder too: 1000 + 3000 = 4000 bytes, about 3.9 KB, giving 4
    // KB.
    EXPECT_EQ(data.AttachmentPaths.size(), 4);
    ASSERT_EQ(data.Attachments.size(), 3);
    EXPECT_EQ(data.Attachments[0].Caption(), "a.txt (2 KB)");
    EXPECT_EQ(data.Attachments[0].Path, file);
    EXPECT_EQ(data.Attachments[0].Name, "a.txt");
    EXPECT_FALSE(data.Attachments[0].Folder);
    EXPECT_EQ(data.Attachments[1].Caption(), "docs (4 KB)");
    EXPECT_TRUE(data.Attachments[1].Folder);
    EXPECT_EQ(data.Attachments[2].Path, file);
}

// A file that claims no size (those under /proc) shows the size reading it gives, or none when
// that read would be long; never "0 KB" for a file that is not empty.
TEST_F(TemplateReaderTest, AFileThatClaimsNoSizeShowsWhatReadingItGives) {
    const QString empty = files.Path("empty.txt");
    ServicesTestFiles::WriteBytes(empty, {});
    // The test needs /proc, and cpuinfo must report size 0 for the case it is meant to cover.
    ASSERT_TRUE(QFile::exists(QStringLiteral("/proc/kallsyms")));
    ASSERT_EQ(QFileInfo(QStringLiteral("/proc/cpuinfo")).size(), 0);
    // Its clock lines change from read to read; either read's size will do.
    const auto cpuinfo = [] {
        QFile file(QStringLiteral("/proc/cpuinfo"));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return QStringLiteral("cpuinfo (%1 KB)").arg(TemplateAttachment::SizeKB(bytes.size()));
    };
    const QString before = cpuinfo();
    const struct {
        QString path;
        QStringList captions;
    } cases[] = {
        {QStringLiteral("/proc/cpuinfo"), {before}},
        {empty, {QStringLiteral("empty.txt (0 KB)")}},
        // megabytes: more than the list reads while it is filled
        {QStringLiteral("/proc/kallsyms"), {QStringLiteral("kallsyms")}},
    };
    for (const auto& c : cases) {
        const QList<TemplateAttachment> found = TemplateReader::ExistingAttachments({c.path});
        ASSERT_EQ(found.size(), 1) << c.path.toStdString();
        // The cpuinfo caption may match either the earlier read or a fresh one. The kallsyms
        // caption is its name alone, with no size.
        EXPECT_TRUE(c.captions.contains(found[0].Caption()) || found[0].Caption() == cpuinfo())
            << found[0].Caption().toStdString();
    }
    // A file with content must never show 0 KB.
    EXPECT_NE(before, QStringLiteral("cpuinfo (0 KB)"));
}

// The subject is stored as Base64 of its UTF-8 bytes; a value in any other form (a plain
// subject an older version left, even one Base64 would take) is read as written.
TEST_F(TemplateReaderTest, ASubjectNotInTheStoredFormIsReadAsWritten) {
    // Builds the stored form: Base64 over the UTF-8 bytes, kept as Latin-1 text.
    const auto stored = [](const QString& text) {
        return QString::fromLatin1(text.toUtf8().toBase64());
    };
    const struct {
        QString value, subject;
        bool asWritten;
    } cases[] = {
        {stored("Alte Grüße"), "Alte Grüße", false},
        {stored(" "), " ", false},
        {stored(QStringLiteral("Tab\tand\r\nbreaks")), QStringLiteral("Tab\tand\r\nbreaks"), false},
        {"", "", false},
        {"Alte Grüße", "Alte Grüße", true},
        {"Test", "Test", true},       // three bytes that are no UTF-8
        {"AAAA", "AAAA", true},       // NULs alone
        {"Hi==", "Hi==", true},       // a control character
        {"SGVsbG8", "SGVsbG8", true}, // cut short
        {"SGV sbG8=", "SGV sbG8=", true},
        {stored(QString(u'\x1b') + "[31m"), stored(QString(u'\x1b') + "[31m"), true},
    };
    // Decoding alone is not enough. Tab and CR LF survive the round trip, but the escape character
    // in the last case sends the whole value back as written, still in Base64. An empty value
    // gives an empty stored subject.
    for (const auto& c : cases) {
        const Mailcore::StoredSubject read = Mailcore::StoredSubject::Read(c.value);
        EXPECT_EQ(read.Text, c.subject) << c.value.toStdString();
        EXPECT_EQ(read.AsWritten, c.asWritten) << c.value.toStdString();
    }
    // Through the reader too, a head value that is not in the stored form stays as written.
    Set("Subject", "Test");
    EXPECT_EQ(Weekly().Subject, "Test");
}

TEST(TemplateAttachmentTest, SizeInKbRoundsHalvesToEven) {
    // Bytes divided by 1024 are rounded to the nearest whole, ties to even. 512 is 0.5, so 0; 1536
    // is 1.5, so 2; 2560 is 2.5, so 2; 3584 is 3.5, so 4; 513 is just over a half, so 1.
    const std::pair<qint64, qint64> cases[] = {{0, 0},    {100, 0},  {511, 0},  {512, 0},
                                               {513, 1},  {1536, 2}, {2560, 2}, {3584, 4},
                                               {1535, 1}, {1024, 1}};
    for (const auto& [bytes, kb] : cases)
        EXPECT_EQ(TemplateAttachment::SizeKB(bytes), kb) << bytes;
}

} // namespace
