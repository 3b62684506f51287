/*
 * Tests TemplateUpgrade, which converts older template heads in a folder and marks each conversion
 * step as done, and TemplateAddressCheck, which checks the address keys of one head. The fixture
 * copies the "Old One" head into a fresh templates folder, so every test starts from an
 * unconverted head. Its helpers read and write keys in a head's "Head" section. A run reads and
 * writes the flags "Upgraded" and "UpgradedV50" in section "Other" of the options file. It also
 * keeps a record file, upgrades.dll, beside the heads; the tests show that this record, not the
 * options flags, keeps a head from being converted a second time.
 */
#include "mailcore/services/TemplateUpgrade.h"
#include "mailcore/services/TemplateAddressCheck.h"

#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"
#include "tests/support/FileObstacles.h"

#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

using Mailcore::TemplateAddressCheck;
using Mailcore::TemplateUpgrade;
using Platform::IniFile;

namespace {

// The build passes CORVIMO_TEST_DATA_DIR as a string literal, so plain concatenation gives the
// fixture folder.
const QString Fixtures = QStringLiteral(CORVIMO_TEST_DATA_DIR "/services/templates");

class TemplateUpgradeTest : public ::testing::Test {
protected:
    // Member initializers have already run here, so folder and options hold their paths before the
    // head is copied in.
    TemplateUpgradeTest() {
        QDir().mkpath(folder);
        QFile::copy(Fixtures + "/head_Old One.dll", Head("Old One"));
    }
    // For example, "Old One" gives folder + "/head_Old One.dll"; the head file's name carries the
    // template's name.
    QString Head(const QString& name) const { return folder + "/head_" + name + ".dll"; }
    QString Value(const QString& name, const QString& key) const {
        return IniFile::Read(Head(name), "Head", key);
    }
    void Write(const QString& file, const QString& key, const QString& value) const {
        IniFile::Write(file, "Head", key, value);
    }

    // files must stay declared before folder and options, because their initializers call
    // files.Path.
    ServicesTestFiles files;
    QString folder = files.Path("templates");
    QString options = files.Path("options.dll");
};

TEST_F(TemplateUpgradeTest, OlderTemplateIsUpgradedOnceAndOnlyOnce) {
    // The upper-case "HEAD_" prefix is still upgraded: its empty Sender is expected to be filled
    // from its SMTP Account.
    const QString upper = folder + "/HEAD_Upper.dll";
    Write(upper, "Sender", "");
    Write(upper, "SMTP Account", "up@example.org");
    // A head that already names its sender, with an empty Subject, is expected to keep its Sender.
    Write(Head("Good"), "Sender", "Good Desk <good@example.org>");
    Write(Head("Good"), "Subject", "");
    // The plain Subject is read before the run so the encoded value can be decoded and compared
    // with it.
    const QString subject = Value("Old One", "Subject");

    TemplateUpgrade(folder, options).UpgradeTemplates();
    EXPECT_EQ(Value("Old One", "Sender"), "Old Desk <old@example.org>");
    EXPECT_EQ(IniFile::Read(upper, "Head", "Sender"), "up@example.org");
    EXPECT_EQ(Value("Good", "Sender"), "Good Desk <good@example.org>");
    const QString encoded = Value("Old One", "Subject");
    // The encoded Subject must stay on one INI line, so it may not hold a line break.
    EXPECT_FALSE(encoded.contains(u'\n'));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(encoded.toLatin1())), subject);
    EXPECT_EQ(IniFile::Read(options, "Other", "Upgraded"), "Yes");
    EXPECT_EQ(IniFile::Read(options, "Other", "UpgradedV50"), "Yes");

    // The bytes after the first run are the baseline; with both flags at "Yes", the second run
    // must not change one byte.
    const QByteArray after = ServicesTestFiles::ReadBytes(Head("Old One"));
    TemplateUpgrade(folder, options).UpgradeTemplates();
    EXPECT_EQ(ServicesTestFiles::ReadBytes(Head("Old One")), after);
}

TEST_F(TemplateUpgradeTest, FlagOtherThanExactYesRunsTheConversionAgain) {
    // Only "Yes" counts as done. "Upgraded" is exact, so the sender step is skipped and Sender
    // keeps its fixture value. "yes" is not exact, so the Subject step runs and its flag is
    // rewritten as "Yes".
    IniFile::Write(options, "Other", "Upgraded", "Yes");
    IniFile::Write(options, "Other", "UpgradedV50", "yes");
    TemplateUpgrade(folder, options).UpgradeTemplates();
    EXPECT_EQ(Value("Old One", "Sender"), "Old Desk");
    EXPECT_NE(Value("Old One", "Subject").left(10), "A plain su");
    EXPECT_EQ(IniFile::Read(options, "Other", "UpgradedV50"), "Yes");
}

// The record beside the templates, not the options flag, keeps a head from a second conversion;
// a flag that cannot be written fails nothing.
TEST_F(TemplateUpgradeTest, ConvertedOnceWhenTheFlagCannotBeWrittenOrIsLost) {
    const QString subject = Value("Old One", "Subject");
    const QString blocker = files.Path("blocker");
    ServicesTestFiles::WriteBytes(blocker, "x"); // a file where the options' folder should be
    // The parent of this path is a file, so the options file can never be created.
    const QString unwritable = blocker + "/options.dll";
    EXPECT_TRUE(TemplateUpgrade(folder, unwritable).UpgradeTemplates());
    const QByteArray converted = ServicesTestFiles::ReadBytes(Head("Old One"));
    // No flag was stored, so the record beside the heads is all that stops this second run from
    // encoding again.
    EXPECT_TRUE(TemplateUpgrade(folder, unwritable).UpgradeTemplates());
    EXPECT_TRUE(TemplateUpgrade(folder, options).UpgradeTemplates()); // a file without the flags
    EXPECT_EQ(ServicesTestFiles::ReadBytes(Head("Old One")), converted);
    // A Subject encoded twice would not decode in one step to the text it had before.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(Value("Old One", "Subject").toLatin1())),
              subject);
}

// A record or options file that is there but cannot be read (a pipe, a link to /dev/zero, a
// 2 GB sparse file, a folder) may say the heads were converted: no head is touched. An unread
// record fails the upgrade, naming it; unread options leave it for a later start.
TEST_F(TemplateUpgradeTest, NoHeadIsTouchedWhileTheRecordOrTheOptionsCannotBeRead) {
    const QString record = folder + "/upgrades.dll";
    const QByteArray before = ServicesTestFiles::ReadBytes(Head("Old One"));
    // Each of the two files is replaced in turn by each obstacle kind, so every combination is
    // checked.
    for (const QString& file : {record, options}) {
        for (const auto& obstacle : Testing::Obstacles) {
            SCOPED_TRACE(file.toStdString() + " as a " + obstacle.name);
            Testing::PutObstacle(file, obstacle.obstacle);
            QString unread;
            // The run returns false only when the record cannot be read. Unread options return
            // true, and the conversion is left for a later start.
            EXPECT_EQ(TemplateUpgrade(folder, options).UpgradeTemplates(&unread), file == options);
            EXPECT_EQ(unread, file == record ? Platform::StoredFile::Refusal(
                                                   record, Platform::StoredFile::Kind::Record)
                                             : QString());
            // Pending stays true in both cases, because nothing was converted.
            EXPECT_TRUE(TemplateUpgrade(folder, options).Pending());
            EXPECT_EQ(ServicesTestFiles::ReadBytes(Head("Old One")), before);
            // The other file is not created either: the run stops before it writes anything.
            EXPECT_FALSE(QFileInfo(file == record ? options : record).isFile());
            // The obstacle is cleared before the next pass so that passes do not affect each
            // other.
            Testing::ClearObstacle(file);
        }
    }
}

// A run killed after recording a head's new value but before rewriting the head resumes there:
// finished heads stay as they are, the others are converted once.
TEST_F(TemplateUpgradeTest, InterruptedRunResumesWithoutConvertingTwice) {
    Write(Head("Second"), "Subject", "second subject");
    Write(Head("Third"), "Subject", "third subject");
    const QString record = folder + "/upgrades.dll";
    const QString second = "c2Vjb25kIHN1YmplY3Q="; // Base64 of "second subject"
    // Killed after recording "Second" and before rewriting it; "Old One" was finished.
    TemplateUpgrade(folder, options).UpgradeTemplates();
    const QString oldOne = Value("Old One", "Subject");
    // Emptying the options removes both flags, so only the record guides the next run.
    ServicesTestFiles::WriteBytes(options, {});
    // Each record line ends in CRLF. An "UpgradedV50" line holds, separated by tabs, a head's file
    // name and the Subject value recorded for it.
    ServicesTestFiles::WriteBytes(
        record, "Upgraded\t/DONE\r\nUpgradedV50\thead_Old One.dll\t" + oldOne.toLatin1() +
                    "\r\nUpgradedV50\thead_Second.dll\t" + second.toLatin1() + "\r\n");
    // The first run converted every head, so Second and Third get their plain subjects back.
    // Second then stands as the head that was recorded but not yet rewritten.
    Write(Head("Second"), "Subject", "second subject");
    Write(Head("Third"), "Subject", "third subject");
    EXPECT_TRUE(TemplateUpgrade(folder, options).UpgradeTemplates());
    EXPECT_EQ(Value("Old One", "Subject"), oldOne);
    // Second receives the recorded value, not an encoding of its plain text written anew.
    EXPECT_EQ(Value("Second", "Subject"), second);
    // Third had no record line, so it is converted in this run.
    EXPECT_EQ(Value("Third", "Subject"), "dGhpcmQgc3ViamVjdA==");
}

// Reuses the fixture's folder and its Head and Write helpers.
class TemplateAddressCheckTest : public TemplateUpgradeTest {};

TEST_F(TemplateAddressCheckTest, ChecksSenderReplyAndEveryRecipientEntry) {
    struct Case {
        const char* name;
        QString sender, reply, to, cc, bcc;
        bool expected;
    };
    // A trailing comma in To is accepted, but a space before that comma or an empty entry between
    // two commas is refused. An unquoted comma splits "Lee, Bob" into two entries, and "Lee" fails
    // on its own.
    const Case cases[] = {
        {"only one To", "", "", "a@example.org", "", "", true},
        {"no recipients", "Desk <d@example.org>", "", "", " ", "", false},
        {"To ends with comma, CC one", "", "", "a@example.org,", "b@example.org", "", true},
        {"one To with a space before its comma", "", "", "a@example.org ,", "", "", false},
        {"all three lists", "d@example.org", "r@example.org", "a@example.org, B <b@example.org>",
         "c@example.org", "e@example.org", true},
        {"two commas between", "", "", "a@example.org,,b@example.org", "", "", false},
        {"bad reply receiver", "", "not an address", "a@example.org", "", "", false},
        {"bad sender", "Desk", "", "a@example.org", "", "", false},
        {"bad BCC entry", "", "", "a@example.org", "", "x@", false},
        {"name with comma is split", "", "", "Lee, Bob <b@example.org>", "", "", false},
        {"name with comma in quotes", "", "", "\"Lee, Bob\" <b@example.org>, c@example.org", "", "",
         true},
    };
    for (const Case& c : cases) {
        const QString head = Head("T");
        // The head is removed first, so no key written for an earlier case survives into this one.
        QFile::remove(head);
        Write(head, "Sender", c.sender);
        Write(head, "Reply Receiver", c.reply);
        Write(head, "To", c.to);
        Write(head, "CC", c.cc);
        Write(head, "BCC", c.bcc);
        EXPECT_EQ(TemplateAddressCheck(folder).CheckTemplateAddrs("T"), c.expected) << c.name;
    }
    // A missing head and a name holding a path separator both give false.
    EXPECT_FALSE(TemplateAddressCheck(folder).CheckTemplateAddrs("Missing"));
    EXPECT_FALSE(TemplateAddressCheck(folder).CheckTemplateAddrs("../templates/head_T"));
}

} // namespace
