#include "mailcore/data/Tips.h"

#include <QCoreApplication>
#include <QFile>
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
    void TearDown() override { Tips::Folder(QString()); }
    void WriteTips(const QByteArray& text) {
        QFile file(dir.path() + QStringLiteral("/tips.dll"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir dir;
};

TEST_F(TipsTest, KeysAreFoundWithoutRegardToCaseAndTrimmed) {
    WriteTips("[Other]\r\nSENDER=wrong section\r\n"
              "[Message & Text]\r\nNEED_SMTP_S =   Please choose an SMTP account.  \r\n");
    EXPECT_EQ(Tips::GetTip(QStringLiteral("NEED_SMTP_S")), "Please choose an SMTP account.");
    EXPECT_EQ(Tips::GetTip(QStringLiteral("need_smtp_s")), "Please choose an SMTP account.");
    EXPECT_EQ(Tips::GetTip(QStringLiteral("SENDER")), "");
}

// Nothing is cached: an edited file answers the next call, and a missing one answers empty.
TEST_F(TipsTest, EveryCallReadsTheFileAgain) {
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
