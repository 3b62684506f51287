/*
 * Tests Tips, which looks up message texts by key in the Message & Text section of a tips file
 * found in the folder set through Tips::Folder. The fixture points that folder at a temporary
 * directory in SetUp and clears it in TearDown. WriteTips replaces the file, so a test can change
 * it between two calls. A final test scans the program's shipped language files for any key given
 * twice in one section.
 */
#include "mailcore/data/Tips.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Mailcore::Tips;

namespace {

class TipsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Tips::Folder(dir.path());
    }
    // Clearing the folder lets the default folder apply again for TipsFolderTest.
    void TearDown() override { Tips::Folder(QString()); }
    void WriteTips(const QByteArray& text) {
        QFile file(dir.path() + QStringLiteral("/tips.dll"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir dir;
};

TEST_F(TipsTest, KeysAreFoundWithoutRegardToCaseAndTrimmed) {
    // SENDER lies in another section and must not be found, and the blanks around the key and the
    // text exercise the trimming.
    WriteTips("[Other]\r\nSENDER=wrong section\r\n"
              "[Message & Text]\r\nNEED_SMTP_S =   Please choose an SMTP account.  \r\n");
    EXPECT_EQ(Tips::GetTip(QStringLiteral("NEED_SMTP_S")), "Please choose an SMTP account.");
    EXPECT_EQ(Tips::GetTip(QStringLiteral("need_smtp_s")), "Please choose an SMTP account.");
    EXPECT_EQ(Tips::GetTip(QStringLiteral("SENDER")), "");
}

// Nothing is cached: an edited file answers the next call, and a missing one answers empty.
TEST_F(TipsTest, EveryCallReadsTheFileAgain) {
    // No file has been written yet, so the missing file gives empty.
    EXPECT_EQ(Tips::GetTip(QStringLiteral("SENDER")), "");
    WriteTips("[Message & Text]\r\nSENDER=Please give a sender.\r\n");
    EXPECT_EQ(Tips::GetTip(QStringLiteral("SENDER")), "Please give a sender.");
    WriteTips("[Message & Text]\r\nSENDER=Enter the sender.\r\n");
    EXPECT_EQ(Tips::GetTip(QStringLiteral("SENDER")), "Enter the sender.");
}

TEST(TipsFolderTest, DefaultsToTheProgramFolder) {
    EXPECT_EQ(Tips::Folder(), QCoreApplication::applicationDirPath());
}

} // namespace

// A key given twice in one section reads as its first text only, so one of its two users would
// show the other's message. Keys match without regard to case and surrounding blanks.
TEST(ShippedLanguageFilesTest, NoKeyTwiceInASection) {
    for (const char* name : {"tips.dll", "menus.dll", "menutips.dll"}) {
        SCOPED_TRACE(name);
        // The directory macro is a string joined at compile time, and the lang folder sits two
        // levels above it.
        QFile file(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString section;
        QSet<QString> seen;
        QStringList twice;
        // Splitting on LF and trimming each line also handles files with CR LF line ends.
        for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[')) {
                // The whole bracket line, lowercased, prefixes each key, so repeats are counted
                // within one section only.
                section = line.toLower();
            } else if (!line.startsWith(u';') && line.contains(u'=')) {
                // The key is the text before the first equals sign, trimmed and lowercased.
                const QString key = section + line.section(u'=', 0, 0).trimmed().toLower();
                if (seen.contains(key))
                    twice << key;
                seen.insert(key);
            }
        }
        // Joining the repeats into one string makes a failure list every repeated key.
        EXPECT_EQ(twice.join(u", ").toStdString(), "");
    }
}
