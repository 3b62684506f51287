/*
 * Tests TemplateWriter, which saves TemplateData as head_<name>.dll and content_<name>.dll and
 * adds the name to the folder's list file. TemplateReader reads a template back, and the round
 * trip is checked field by field. The tests also cover ids kept by TemplateId and name lookup by
 * TemplateName: through the list, then existing head files, then the name as given. The fixture
 * makes the folder and an empty list file. Sample sets each field that a test checks to a value
 * the reader has to reproduce.
 */
#include "mailcore/services/TemplateWriter.h"
#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateName.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/ini/IniFile.h"

#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

using Mailcore::TemplateData;
using Mailcore::TemplateName;
using Mailcore::TemplateReader;
using Mailcore::TemplateWriter;

namespace {

class TemplateWriterTest : public ::testing::Test {
protected:
    // The list file starts empty, so the tests can compare its exact bytes after a write.
    TemplateWriterTest() {
        QDir().mkpath(folder);
        ServicesTestFiles::WriteBytes(list, {});
    }

    TemplateData Sample() const {
        TemplateData data;
        data.Account = "me@example.org";
        data.ActualSender = false;
        data.Sender = "Desk <desk@example.org>";
        data.ActualReply = true;
        data.ReplyReceiver = "me@example.org";
        data.To = "ann@example.org, Bob <bob@example.org>";
        data.CC = "cc@example.org";
        // A subject of 100 copies of one non-Latin character plus accented letters tests both
        // length and non-ASCII text. BCC and Receipt keep their defaults.
        data.Subject = QString(100, QChar(0x4E2D)) + QStringLiteral(" Grüße");
        data.ActualDate = false;
        // The date and time end up in the head as "20250305 14:07:09".
        data.DateValue = QDate(2025, 3, 5);
        data.TimeValue = QTime(14, 7, 9);
        data.PlainText = true;
        data.Encoding = "utf-8";
        data.MsgPriority = TemplateData::Priority::Low;
        data.OneByOne = true;
        data.Content = QStringLiteral("Hello\r\n\r\nGrüße");
        return data;
    }

    // The declaration order matters: folder, list, writer and reader are all built from files and
    // folder.
    ServicesTestFiles files;
    QString folder = files.Path("templates");
    QString list = TemplateName::ListFile(folder);
    TemplateWriter writer{folder};
    TemplateReader reader{folder};
};

TEST_F(TemplateWriterTest, WritesTheSixteenKeysInOrderAndReadsBackEveryField) {
    TemplateData data = Sample();
    const QString file = files.Path("a.txt");
    ServicesTestFiles::WriteBytes(file, "abc");
    // The three paths are a file that exists, one that does not, and a folder; all three are
    // expected in the head.
    data.AttachmentPaths = {file, files.Path("gone.txt"), files.Root()};
    const auto result = writer.Write("Report", data);
    ASSERT_TRUE(result.Written);

    const QStringList head = ServicesTestFiles::ReadLines(folder + "/head_Report.dll");
    QStringList keys;
    // mid(1) skips the "[Head]" line, and the text before the first "=" is each line's key.
    for (const QString& line : head.mid(1))
        keys << line.section(u'=', 0, 0);
    EXPECT_EQ(head.value(0), "[Head]");
    EXPECT_EQ(keys, QStringList({"SMTP Account", "Sender Type", "Sender", "Reply Receiver Type",
                                 "Reply Receiver", "To", "CC", "BCC", "Subject", "Attachments",
                                 "Date & Time", "Type", "Encoding", "Priority", "One By One",
                                 "Receipt", "Id"}));
    EXPECT_TRUE(head.contains("Date & Time=20250305 14:07:09"));
    // A path that is gone stays: the next send must name it rather than go out without it.
    EXPECT_TRUE(
        head.contains("Attachments=" + file + u'|' + files.Path("gone.txt") + u'|' + files.Root()));
    // The content file starts with the UTF-8 byte order mark and keeps the content's CRLF line
    // ends.
    EXPECT_TRUE(ServicesTestFiles::ReadBytes(folder + "/content_Report.dll")
                    .startsWith("\xEF\xBB\xBFHello\r\n\r\n"));
    EXPECT_EQ(ServicesTestFiles::ReadBytes(list), "Report\r\n");

    // The lower-case name still finds "Report", so the reader's lookup ignores case.
    const TemplateData back = reader.Read("report");
    EXPECT_EQ(back.Account, data.Account);
    EXPECT_EQ(back.ActualSender, data.ActualSender);
    EXPECT_EQ(back.Sender, data.Sender);
    EXPECT_EQ(back.ActualReply, data.ActualReply);
    EXPECT_EQ(back.ReplyReceiver, data.ReplyReceiver);
    EXPECT_EQ(back.To, data.To);
    EXPECT_EQ(back.CC, data.CC);
    EXPECT_EQ(back.BCC, data.BCC);
    EXPECT_EQ(back.Subject, data.Subject);
    EXPECT_EQ(back.AttachmentPaths, data.AttachmentPaths);
    EXPECT_EQ(back.DateValue, data.DateValue);
    EXPECT_EQ(back.TimeValue, data.TimeValue);
    EXPECT_EQ(back.PlainText, data.PlainText);
    EXPECT_EQ(back.Encoding, data.Encoding);
    EXPECT_EQ(back.MsgPriority, data.MsgPriority);
    EXPECT_EQ(back.OneByOne, data.OneByOne);
    EXPECT_EQ(back.Receipt, data.Receipt);
    EXPECT_EQ(back.Content, data.Content);
}

// The id a run follows its template by: given by the first save, kept by every later one, and
// given to a head an older version wrote without one.
TEST_F(TemplateWriterTest, TheFirstSaveGivesAnIdThatLaterSavesKeep) {
    // Returns an empty string when the head cannot be loaded.
    const auto idOf = [&](const QString& name) {
        const auto head = Platform::IniFile::Load(folder + "/head_" + name + ".dll");
        return head ? Mailcore::TemplateId::Of(*head) : QString();
    };
    ASSERT_TRUE(writer.Write("Report", Sample()).Written);
    const QString id = idOf("Report");
    EXPECT_EQ(id.size(), 36);
    ASSERT_TRUE(writer.Write("Report", Sample()).Written);
    EXPECT_EQ(idOf("Report"), id);
    ASSERT_TRUE(writer.Write("Other", Sample()).Written);
    EXPECT_NE(idOf("Other"), id);
    ServicesTestFiles::WriteBytes(folder + "/head_Old.dll", "[Head]\r\nTo=a@example.org\r\n");
    // Ensure gives an id to a head written without one. A second call returns the same id, and the
    // head's other keys stay.
    const auto given = Mailcore::TemplateId::Ensure(folder, "Old");
    ASSERT_TRUE(given);
    EXPECT_EQ(idOf("Old"), *given);
    EXPECT_EQ(Mailcore::TemplateId::Ensure(folder, "Old"), given);
    EXPECT_TRUE(
        ServicesTestFiles::ReadLines(folder + "/head_Old.dll").contains("To=a@example.org"));
    // A template with no head yields no id.
    EXPECT_EQ(Mailcore::TemplateId::Ensure(folder, "Gone"), std::nullopt);
}

TEST_F(TemplateWriterTest, RewritingKeepsOtherKeysAndAnEncodingNoCharsetMatched) {
    ASSERT_TRUE(writer.Write("Report", Sample()).Written);
    // A key the writer does not know must survive a rewrite of the head.
    Platform::IniFile::Write(folder + "/head_Report.dll", "Head", "Old Key", "kept");
    TemplateData data = Sample();
    // An empty encoding is saved as "utf-8". An actual date is saved as "Actual", and priority as
    // its word.
    data.Encoding.clear();
    data.ActualDate = true;
    data.MsgPriority = TemplateData::Priority::High;
    ASSERT_TRUE(writer.Write("Report", data).Written);
    const QString head = folder + "/head_Report.dll";
    EXPECT_EQ(Platform::IniFile::Read(head, "Head", "Old Key"), "kept");
    EXPECT_EQ(Platform::IniFile::Read(head, "Head", "Encoding"), "utf-8");
    EXPECT_EQ(Platform::IniFile::Read(head, "Head", "Date & Time"), "Actual");
    EXPECT_EQ(Platform::IniFile::Read(head, "Head", "Priority"), "High");
    // Writing a listed name again adds no second list line.
    EXPECT_EQ(ServicesTestFiles::ReadBytes(list), "Report\r\n");
}

TEST_F(TemplateWriterTest, ACaseVariantOfAListedNameWritesTheListedFiles) {
    // The writer saves under the spelling found in the list and returns it in result.Name. No file
    // with the caller's spelling is created, and the list is left unchanged.
    ServicesTestFiles::WriteBytes(list, "Weekly Report\r\n");
    const auto result = writer.Write("WEEKLY report", Sample());
    ASSERT_TRUE(result.Written);
    EXPECT_EQ(result.Name, "Weekly Report");
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files),
        QStringList({"content_Weekly Report.dll", "head_Weekly Report.dll", "templates.dll"}));
    EXPECT_EQ(ServicesTestFiles::ReadBytes(list), "Weekly Report\r\n");
    EXPECT_EQ(reader.Read("weekly REPORT").Subject, Sample().Subject);
}

TEST(TemplateNameTest, ResolvesThroughTheListThenExistingFilesThenAsGiven) {
    ServicesTestFiles files;
    const QString folder = files.Root();
    // CR, LF and CRLF all end a list line. A name is matched after surrounding spaces are trimmed
    // and without regard to case, but a tab is not trimmed and inner double spaces are not
    // collapsed. Lines after the list fall back to the head file on disk ("orphan"), then to the
    // name as given ("New").
    ServicesTestFiles::WriteBytes(TemplateName::ListFile(folder), "One\r\n  Two Words \rthree");
    ServicesTestFiles::WriteBytes(folder + "/head_Orphan.dll", "[Head]\r\n");
    const std::pair<QString, QString> cases[] = {{"one", "One"},
                                                 {" ONE ", "One"},
                                                 {"two words", "  Two Words "},
                                                 {"THREE", "three"},
                                                 {"orphan", "Orphan"},
                                                 {"New", "New"},
                                                 {"one\t", "one\t"},
                                                 {"Two  Words", "Two  Words"}};
    for (const auto& [name, resolved] : cases)
        EXPECT_EQ(TemplateName::Resolve(folder, name), resolved) << qPrintable(name);
    // Every reserved character is removed, while the outer spaces stay.
    EXPECT_EQ(TemplateName::WithoutReserved(" a\\b/c:d*e?f\"g<h>i|j "), " abcdefghij ");
}

TEST_F(TemplateWriterTest, AFailedWriteNamesItsFileAndAddsNoListLine) {
    // The write fails on this path, FailedFile names it, and no list line is added.
    QDir().mkpath(folder + "/head_Broken.dll"); // a folder stands where the head file goes
    const auto result = writer.Write("Broken", Sample());
    EXPECT_FALSE(result.Written);
    EXPECT_EQ(result.FailedFile, folder + "/head_Broken.dll");
    EXPECT_EQ(ServicesTestFiles::ReadBytes(list), "");

    // ".." is refused before any file is tried, so no file is named.
    const auto unsafe = writer.Write("..", Sample());
    EXPECT_FALSE(unsafe.Written);
    EXPECT_TRUE(unsafe.FailedFile.isEmpty());
}

} // namespace
