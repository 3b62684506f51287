#include "mailcore/data/InputPrompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Mailcore {
namespace {

class InputPromptsTest : public ::testing::Test {
protected:
    QString File() const { return folder.filePath("prompts.dll"); }
    void Write(const QByteArray& bytes) const {
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Content() const {
        QFile file(File());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir folder;
};

TEST_F(InputPromptsTest, ReadKeepsEveryNonBlankLineAsWritten) {
    const struct {
        QByteArray file;
        QStringList entries;
    } cases[] = {
        {"", {}},
        {"  \r\n\r\n \r\n", {}},
        {"a@x\r\n  \r\n B <b@x> \rc@x\nd@x", {"a@x", " B <b@x> ", "c@x", "d@x"}},
        {"\ttab@x\r\n", {"\ttab@x"}},
        {"M\xfcller <m@x>\r\n", {QStringLiteral("M\u00fcller <m@x>")}},
    };
    for (const auto& c : cases) {
        Write(c.file);
        EXPECT_EQ(InputPrompts::Read(File()), c.entries) << c.file.toStdString();
    }
    QFile::remove(File());
    EXPECT_TRUE(InputPrompts::Read(File()).isEmpty());
}

TEST_F(InputPromptsTest, SaveAppendsEachNewEntryOnce) {
    const struct {
        QByteArray before;
        QString to, cc, bcc;
        QByteArray after;
    } cases[] = {
        {"", "A <a@x>, b@x", "", "b@x", "A <a@x>\r\nb@x\r\n"},
        {" b@x \r\n", "b@x", "", "", " b@x \r\nb@x\r\n"},
        {"B@x\r\n", "b@x", "B@x", "", "B@x\r\nb@x\r\n"},
        {"a@x\r\n", "", "  ", "", "a@x\r\n"},
        {"", "Doe, John <j@x>,", "", "", "Doe\r\nJohn <j@x>\r\n"},
        {"", "a@x,\r\nb@x", "c@x\n", "", "a@x\r\nb@x\r\nc@x\r\n"},
        {"", "\td@x", "", "", "\td@x\r\n"},
    };
    for (const auto& c : cases) {
        Write(c.before);
        EXPECT_TRUE(InputPrompts::Save(File(), c.to, c.cc, c.bcc));
        EXPECT_EQ(Content(), c.after) << c.to.toStdString();
    }
}

TEST(InputPrompts, BlankMeansSpacesOnly) {
    EXPECT_TRUE(InputPrompts::IsBlank(""));
    EXPECT_TRUE(InputPrompts::IsBlank("   "));
    EXPECT_FALSE(InputPrompts::IsBlank("\t"));
    EXPECT_FALSE(InputPrompts::IsBlank(" \r\n "));
}

} // namespace
} // namespace Mailcore
