// Profile files with the Windows profile-string behaviour, over a hand-written CR LF fixture.
#include "foundation/APIFuns.h"

#include "FileSizeLimit.h"
#include "platform/text/TextLimit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

using Fundal::APIFuns;

namespace {

// Before each test, copies the hand-written profile.ini from the test data folder into a temporary
// folder, makes it writable and keeps its bytes in original_. The expected results are built from
// those bytes.
class IniFileTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.filePath(QStringLiteral("profile.ini"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVIMO_TEST_DATA_DIR "/profile.ini"), path_));
        // The copy may keep the data file's read-only mode, so owner write is granted before any
        // write test.
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        original_ = Bytes();
    }
    QByteArray Bytes() const {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The fixture with one line replaced (or inserted before it when insert is true).
    QByteArray Edited(const QByteArray& line, const QByteArray& with, bool insert = false) const {
        QByteArray expected = original_;
        // The first occurrence of the line is the one replaced or preceded.
        const qsizetype at = expected.indexOf(line);
        EXPECT_GE(at, 0) << line.toStdString();
        // For example, inserting "Added=v\r\n" before "\r\n[OPTIONS]" puts the new key at the end
        // of the first Options section, before the blank line that leads into the later [OPTIONS]
        // heading.
        return insert ? expected.insert(at, with) : expected.replace(at, line.size(), with);
    }

    QTemporaryDir folder_;
    QString path_;
    QByteArray original_;
    APIFuns api_;
};

} // namespace

TEST_F(IniFileTest, ReadsAsTheProfileFunctionsDo) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Options", "Name", "Plain value"},         // blanks around the value go
        {"oPTIONS", "NAME", "Plain value"},         // names match without regard to case
        {"Options", "Quoted", "keep inner blanks"}, // one pair of quotes goes, then blanks
        {"Options", "Single", "single quoted"},
        {"Options", "Unbalanced", "\"only one"},
        {"Options", "Indented Key", "indented value"},
        {"Options", "Empty", ""},
        {"Options", "NoEquals", ""},
        {"Options", "Equals", "a=b=c"}, // the first "=" ends the key
        {"Options", "Dup", "first"},    // the first of two equal keys
        {"Options", ";Commented", ""},
        {"Options", "Commented", ""},
        {"Options", "Later", ""}, // only the first section of a name is read
        {"Other", "NAME", "other section"},
        {"Options", "Stray", ""},
        {"Missing", "Name", ""},
        {"Options", "Missing", ""},
    };
    // Each case reads the fixture separately and names its section and key when it fails.
    for (const auto& c : cases)
        EXPECT_EQ(api_.ReadIni(path_, c.section, c.key), QString::fromUtf8(c.value))
            << c.section << "/" << c.key;
    // A missing file reads as an empty text.
    EXPECT_EQ(api_.ReadIni(folder_.filePath(QStringLiteral("missing.ini")), "Options", "Name"),
              QString());
}

// Each write must change only the line it targets, or add one line where the case says.
TEST_F(IniFileTest, WritesChangeOneLineAndKeepTheRest) {
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        QByteArray expected;
    } cases[] = {
        {"existing key in another case keeps its spelling", "OPTIONS", "name", "New",
         Edited("Name=  Plain value  \r\n", "Name=New\r\n")},
        {"empty value keeps the key", "Options", "Equals", "",
         Edited("Equals=a=b=c\r\n", "Equals=\r\n")},
        {"new key goes after the section's last line", "Options", "Added", "v",
         Edited("\r\n[OPTIONS]", "Added=v\r\n", true)},
        {"new section goes at the end", "Fresh", "Key", "v", original_ + "[Fresh]\r\nKey=v\r\n"},
        {"line breaks become blanks", "Other", "Multi", "one\r\ntwo\nthree\rfour",
         original_ + "Multi=one two three four\r\n"},
    };
    for (const auto& c : cases) {
        // Each case starts from a new copy, so no case sees another case's write.
        ASSERT_TRUE(QFile::remove(path_));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVIMO_TEST_DATA_DIR "/profile.ini"), path_));
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_TRUE(api_.WriteIni(path_, c.section, c.key, QString::fromUtf8(c.value))) << c.name;
        EXPECT_EQ(Bytes(), c.expected) << c.name;
    }
}

// A non-ASCII value written under one case spelling reads back unchanged under another.
TEST_F(IniFileTest, WrittenValueReadsBackInAnyCase) {
    const QString value = QStringLiteral("Grüße, 你好");
    EXPECT_TRUE(api_.WriteIni(path_, "Sender", "Default.DispName", value));
    EXPECT_EQ(api_.ReadIni(path_, "SENDER", "default.dispname"), value);
}

TEST_F(IniFileTest, WriteCreatesAMissingFile) {
    const QString fresh = folder_.filePath(QStringLiteral("fresh.ini"));
    EXPECT_TRUE(api_.WriteIni(fresh, "S", "K", "V"));
    QFile file(fresh);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The new file holds just the section heading and the key, each ended with CR LF.
    EXPECT_EQ(file.readAll(), QByteArray("[S]\r\nK=V\r\n"));
}

// A value reads whole, however long. A file with a line above the limit is refused whole, so
// no caller works with a part of it, and such a line is never written.
TEST_F(IniFileTest, LongValuesReadWholeAndLinesAboveTheLimitAreRefused) {
    // 3,000,001 characters, far beyond an ordinary line, still write and read whole, and the other
    // keys stay readable.
    const QString longValue = QString(3'000'000, u'x') + u'y';
    EXPECT_TRUE(api_.WriteIni(path_, "Long", "Key", longValue));
    EXPECT_EQ(api_.ReadIni(path_, "Long", "Key"), longValue);
    EXPECT_EQ(api_.ReadIni(path_, "Options", "Name"), "Plain value");

    const QByteArray written = Bytes();
    // "Key=" plus MaxLineBytes characters passes the line limit, so the write is refused and the
    // next line checks that the bytes did not change.
    EXPECT_FALSE(
        api_.WriteIni(path_, "Long", "Key", QString(Platform::TextLimit::MaxLineBytes, u'x')));
    EXPECT_EQ(Bytes(), written);

    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One appended line above the limit makes every later read empty and every write fail, even
    // for keys in other sections.
    file.write("Huge=" + QByteArray(Platform::TextLimit::MaxLineBytes, 'x') + "\r\n");
    file.close();
    EXPECT_EQ(api_.ReadIni(path_, "Options", "Name"), QString());
    EXPECT_EQ(api_.ReadIni(path_, "Long", "Key"), QString());
    EXPECT_FALSE(api_.WriteIni(path_, "Options", "Name", "changed"));
}

TEST_F(IniFileTest, Windows1252ProfileIsReadAndRewrittenWithoutLoss) {
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte E9 is not valid UTF-8. It is read as Windows-1252 "é", and the rewrite stores it as
    // the UTF-8 bytes C3 A9.
    file.write("[Sign]\r\nName=Andr\xE9\r\n");
    file.close();
    EXPECT_EQ(api_.ReadIni(path_, "Sign", "Name"), QStringLiteral("André"));
    EXPECT_TRUE(api_.WriteIni(path_, "Sign", "Other", "x"));
    EXPECT_EQ(Bytes(), QByteArray("[Sign]\r\nName=Andr\xC3\xA9\r\nOther=x\r\n"));
}

// Saved as "Unicode" by a Windows editor: read as UTF-16, rewritten in this system's form.
TEST_F(IniFileTest, Utf16ProfileIsReadAndRewrittenWithoutLoss) {
    // The name mixes a Latin-1 letter, a CJK character and a character outside the BMP, so UTF-16
    // surrogate pairs are covered. Both byte orders are written with a BOM, and the result must be
    // the same UTF-8 text without a BOM.
    const QString name = QStringLiteral("Andr\u00E9 \u4E2D\U0001F600");
    const QString text = "[Sign]\r\nName=" + name + "\r\n";
    for (const auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringEncoder(encoding, QStringEncoder::Flag::WriteBom)(text));
        file.close();
        EXPECT_EQ(api_.ReadIni(path_, "Sign", "Name"), name);
        EXPECT_TRUE(api_.WriteIni(path_, "Sign", "Other", "x"));
        EXPECT_EQ(Bytes(), (text + "Other=x\r\n").toUtf8());
    }
}

TEST_F(IniFileTest, FailedWriteLeavesTheFileAsItWas) {
    {
        // The limit of 64 bytes makes the write fail. The block ends the limit before the file is
        // read back.
        FileSizeLimit limit(64);
        EXPECT_FALSE(api_.WriteIni(path_, "Options", "Name", "changed"));
    }
    EXPECT_EQ(Bytes(), original_);
}
