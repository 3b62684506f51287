/*
 * Checks that UserSettings::Value reads a key from the user settings file regardless of the key's
 * case, and falls back to UserSettings::Default when the file lacks the key or holds only blanks
 * for it.
 */
#include "StoreHome.h"

#include "mailcore/data/UserSettings.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>

using Mailcore::UserSettings;

namespace {

class UserSettingsTest : public StoreHome {};

TEST_F(UserSettingsTest, FileValueWinsAndBlankOrMissingGivesTheDefault) {
    const QString key = QStringLiteral("HelpBase");
    EXPECT_EQ(UserSettings::Value(key), UserSettings::Default(key));
    EXPECT_FALSE(UserSettings::Default(key).isEmpty());

    const QString file = UserSettings::FilePath();
    // The settings folder may not exist in a fresh home, so it is made before the write.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(Platform::IniFile::Write(file, UserSettings::Section, key,
                                         QStringLiteral("http://help.example/")));
    EXPECT_EQ(UserSettings::Value(QStringLiteral("helpbase")),
              QStringLiteral("http://help.example/"));

    ASSERT_TRUE(Platform::IniFile::Write(file, UserSettings::Section, key, QStringLiteral("  ")));
    EXPECT_EQ(UserSettings::Value(key), UserSettings::Default(key));
    // A key with no default and no file value gives empty.
    EXPECT_TRUE(UserSettings::Value(QStringLiteral("NoSuchKey")).isEmpty());
}

} // namespace
