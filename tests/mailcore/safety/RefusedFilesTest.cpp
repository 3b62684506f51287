// What stands in a stored file's place instead of the file: a pipe, a link to an endless device,
// a huge sparse file, a folder. Each reader refuses it at once by name and goes on as without
// the file; nothing waits on the pipe (a wait would hang the test) or reads the device.
#include "SafetyHome.h"

#include "foundation/Base64.h"
#include "foundation/Registry.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/InputPrompts.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/data/Tips.h"
#include "mailcore/data/UserSettings.h"
#include "mailcore/recipients/RecipientReader.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/MacroExpander.h"
#include "mailcore/services/MacroStore.h"
#include "platform/dataprotect/DataProtect.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/RegistryStore.h"
#include "smtp/InlineMedia.h"
#include "tests/support/FileObstacles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>

#include <unistd.h>

using namespace Mailcore;
using Kind = Platform::StoredFile::Kind;

namespace {

using Testing::Obstacle;
using Testing::Obstacles;
constexpr auto Clear = Testing::ClearObstacle;
constexpr auto Put = Testing::PutObstacle;

// From here on, the process's peak resident size (Testing::PeakMb) counts anew.
void ResetPeak() {
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

class RefusedFiles : public SafetyHome {
protected:
    void SetUp() override {
        SafetyHome::SetUp();
        Tips::Folder(Home()); // no tips.dll: a report is its message key
        PasswordField::SetReporter([](const QString&) {});
        PasswordField::ResetReports();
        warnings().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings() << text; });
    }
    void TearDown() override {
        qInstallMessageHandler(previous_);
        Tips::Folder(QString());
        SafetyHome::TearDown();
    }
    static QStringList& warnings() {
        static QStringList list;
        return list;
    }

    const DataPaths& paths = DataFolders::Paths();

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace

// Each stored file of the programs in turn: what its reader gives with the obstacle in place
// is what it gives without the file, the file is named on standard error, and the process's
// memory stays far below what reading the obstacle would take.
TEST_F(RefusedFiles, EachStoredFileIsRefusedByNameAndTheReaderGoesOnAsWithoutIt) {
    ASSERT_TRUE(MacroStore(paths.psMacrosFile).TopUp());
    const QString sealed = PasswordField::Protect("secret").value_or(QString());
    ASSERT_TRUE(sealed.startsWith(PasswordField::Prefix));
    ASSERT_TRUE(Fundal::Registry().WriteRegKey(Fundal::Registry::REG_SZ,
                                               Fundal::Registry::HKEY_CURRENT_USER,
                                               "Software\\Zelo\\Korb", "Kept", "yes"));
    const MacroExpander::Recipient ann{"Ann Bee", "ann@example.org"};
    const struct {
        QString file;
        Kind kind;
        std::function<QString()> read; // what the program takes from the file
    } files[] = {
        {Platform::RegistryStore::FilePath(), Kind::Record,
         []() -> QString {
             Fundal::Registry registry;
             // The built-in code pages are no part of the file and stay.
             return registry.ReadRegKey(Fundal::Registry::HKEY_CURRENT_USER, "Software\\Zelo\\Korb",
                                        "Kept", "none") +
                    u'|' +
                    registry.ReadRegKey(Fundal::Registry::HKEY_CLASSES_ROOT,
                                        "MIME\\Database\\Codepage\\65001", "BodyCharset");
         }},
        {Platform::DataProtect::KeyFile(), Kind::Key,
         [&]() -> QString {
             return PasswordField::Read(sealed) + u'|' + PasswordField::Read("in clear");
         }},
        {paths.psMacrosFile, Kind::Record,
         [&]() -> QString {
             QString subject = "{First Name of The Recipient} {My Website}";
             QString content;
             MacroExpander(paths.psMacrosFile).Expand(subject, content, false, ann);
             return subject;
         }},
        {paths.psOptionsFile, Kind::Record,
         [&]() -> QString {
             return Platform::IniFile::Read(paths.psOptionsFile, "Other", "AppDataPath");
         }},
        {UserSettings::FilePath(), Kind::Record,
         []() -> QString {
             return UserSettings::Value("HelpBase");
         }},
        {paths.psSMTPFile, Kind::Record,
         [&]() -> QString {
             return AccountLookup::GetSMTPAccount(paths.psSMTPFile, "ann@example.org", {});
         }},
        {paths.psPromptsFile, Kind::Record,
         [&]() -> QString {
             return InputPrompts(paths.psPromptsFile).ReadPrompts().join(u',');
         }},
    };
    ResetPeak();
    for (const auto& file : files) {
        SCOPED_TRACE(file.file.toStdString());
        const QString saved = file.file + ".saved";
        ASSERT_TRUE(!QFileInfo::exists(file.file) || QFile::rename(file.file, saved));
        const QString without = file.read();
        for (const auto& obstacle : Obstacles) {
            SCOPED_TRACE(obstacle.name);
            Put(file.file, obstacle.obstacle);
            warnings().clear();
            EXPECT_EQ(file.read(), without);
            EXPECT_TRUE(warnings().contains(Platform::StoredFile::Refusal(file.file, file.kind)))
                << warnings().join(u'\n').toStdString();
            if (file.file == paths.psMacrosFile) { // and so in the send's log
                EXPECT_EQ(MacroExpander(paths.psMacrosFile).Unread(),
                          Platform::StoredFile::Refusal(file.file, file.kind));
            }
            Clear(file.file);
        }
        // The file back, the program reads it again.
        ASSERT_TRUE(!QFileInfo::exists(saved) || QFile::rename(saved, file.file));
    }
    EXPECT_EQ(Fundal::Registry().ReadRegKey(Fundal::Registry::HKEY_CURRENT_USER,
                                            "Software\\Zelo\\Korb", "Kept"),
              "yes");
    EXPECT_EQ(PasswordField::Read(sealed), "secret");
    const qint64 peak = Testing::PeakMb(QCoreApplication::applicationPid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 200);
}

// A stored file there without read right is named on standard error as a refused one is, and
// its reader goes on as without it; root reads it all the same.
TEST_F(RefusedFiles, AFileWithoutReadRightIsNamedAsARefusedOneIs) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const struct {
        QString file;
        std::function<void()> read;
    } files[] = {
        {Platform::RegistryStore::FilePath(),
         [] {
             Fundal::Registry().ReadRegKey(Fundal::Registry::HKEY_CURRENT_USER, "Software", "x");
         }},
        {paths.psOptionsFile,
         [&] {
             Platform::IniFile::Read(paths.psOptionsFile, "Other", "AppDataPath");
         }},
        {UserSettings::FilePath(),
         [] {
             UserSettings::Value("HelpBase");
         }},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.file.toStdString());
        QDir().mkpath(QFileInfo(file.file).path());
        if (!QFileInfo::exists(file.file)) {
            QFile made(file.file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::setPermissions(file.file, {}));
        warnings().clear();
        file.read();
        EXPECT_TRUE(warnings().contains(Platform::StoredFile::Unread(file.file, EACCES)))
            << warnings().join(u'\n').toStdString();
        ASSERT_TRUE(QFile::setPermissions(file.file, QFile::ReadOwner | QFile::WriteOwner));
    }
}

// A registry store that is refused is not replaced by a write either: the user's file (or
// whatever stands there) stays as it is.
TEST_F(RefusedFiles, ARefusedRegistryStoreIsNeverOverwritten) {
    const QString file = Platform::RegistryStore::FilePath();
    QDir().mkpath(QFileInfo(file).path());
    Put(file, Obstacle::Sparse);
    EXPECT_FALSE(Fundal::Registry().WriteRegKey(Fundal::Registry::REG_SZ,
                                                Fundal::Registry::HKEY_CURRENT_USER,
                                                "Software\\Zelo\\Korb", "New", "value"));
    EXPECT_EQ(QFileInfo(file).size(), qint64(2) << 30);
}

// Files the user picks (a recipient list, an attachment, a picture in the body) keep their own
// size rules, but a pipe or a device picked there is refused at once, never waited on.
TEST_F(RefusedFiles, FilesTheUserPicksAreNeverWaitedOn) {
    for (const Obstacle obstacle : {Obstacle::Pipe, Obstacle::Device}) {
        const QString path = Home() + "/picked.txt";
        Put(path, obstacle);
        EXPECT_TRUE(RecipientReader().ReadText(path, "1", ",").isEmpty());
        EXPECT_TRUE(Fundal::Base64().EncodeFile(path).isEmpty());
        EXPECT_EQ(Qpx::InlineMedia::OfFile(path), Qpx::InlineMedia::Kind::Other);
        Clear(path);
    }
}
