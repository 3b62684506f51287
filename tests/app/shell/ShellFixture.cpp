/*
 * Sets each shell test up on a freshly initialised data folder with its options loaded and its
 * tips read from a key-tips file written into the fixture's temporary folder. Every message box
 * goes through a handler that records the text in boxes and returns answer. The remaining helpers
 * read and write the options file found through the resolved data paths.
 */
#include "ShellFixture.h"

#include "app/shell/RestorePos.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "platform/ini/IniFile.h"
#include "tips/KeyTipsFile.h"

namespace Testing {

void ShellFixture::SetUp() {
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    Mailcore::Options::Shared().LoadAtStartup();
    Mailcore::Tips::Folder(WriteKeyTipsFile(folder.path()));
    Platform::MessageBoxSeam::SetHandler(
        [this](Platform::MessageBoxSeam::Style, const QString&, const QString& text) {
            boxes << text;
            return answer;
        });
}

void ShellFixture::TearDown() {
    // The handler captures this, so it has to be removed before the fixture goes. The shared
    // restore-position flag is cleared so that it does not carry into the next test.
    Platform::MessageBoxSeam::SetHandler({});
    Tavrel::pblnRestorePos = false;
}

std::array<QString, 4> ShellFixture::SavedPosition() const {
    std::array<QString, 4> values;
    const char* keys[] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i)
        values[i] = Platform::IniFile::Read(Mailcore::DataFolders::Paths().psOptionsFile,
                                            QStringLiteral("Position"), QLatin1String(keys[i]));
    return values;
}

void ShellFixture::WriteOption(const QString& section, const QString& key,
                               const QString& value) const {
    Platform::IniFile::Write(Mailcore::DataFolders::Paths().psOptionsFile, section, key, value);
}

void ShellFixture::Reload() const {
    Mailcore::Options::Shared().LoadAtStartup();
}

} // namespace Testing
