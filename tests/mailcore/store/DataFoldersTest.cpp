/*
 * Tests DataFolders::InitDataFolders, which builds the data tree under DataHome()/Zelo/Korb: empty
 * files, a lock file in each folder, a marker file, and folders closed to group and others. The
 * StoreHome fixture supplies the home folders and Read and Write helpers. Snapshot records every
 * entry, so a second start can be shown to change nothing. A start copies an older all-users
 * folder once and records this as AppDataPath=True in the options. It does not copy when that flag
 * is set or when the all-users folder is the user's own. It also removes writers' leftover
 * temporary files and gives the folders back their owner rights without changing file modes.
 */
#include "StoreHome.h"

#include "foundation/APIFuns.h"
#include "mailcore/data/DataFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using Mailcore::DataFolders;

namespace {

// Every entry below a folder: relative path, kind, mode, size, content and modification time.
QStringList Snapshot(const QString& root) {
    QStringList entries;
    // Hidden entries, such as the .corvimo.lock files, are included, and "." and ".." are skipped.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Each line holds the path relative to the root, d or f, the owner and user bits (0x7700
        // of Qt's permission flags), the content in hex and the modification time. A file
        // rewritten with the same bytes is caught whenever its time changes.
        entries << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(path.mid(root.size()), info.isDir() ? QStringLiteral("d") : "f")
                       .arg(int(info.permissions() & 0x7700), 0, 16)
                       .arg(QString::fromLatin1(StoreHome::Read(path).toHex()))
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorted, because the order in which entries are iterated is not fixed.
    entries.sort();
    return entries;
}

class DataFoldersTest : public StoreHome {};

TEST_F(DataFoldersTest, FreshFolderHoldsEmptyFilesAndASecondStartChangesNothing) {
    ASSERT_TRUE(DataFolders::InitDataFolders());
    const QString root = DataHome() + QStringLiteral("/Zelo");
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        names << path.mid(root.size()) + (info.isDir() ? QStringLiteral("/") : QString());
        // 0x0077 masks the group and other bits, which must all be clear on each folder; each file
        // must be empty.
        if (info.isDir())
            EXPECT_EQ(info.permissions() & 0x0077, 0) << path.toStdString();
        else
            EXPECT_EQ(info.size(), 0) << path.toStdString();
    }
    names.sort();
    const QStringList expected{"/Korb/",
                               "/Korb/.corvimo.lock",
                               "/Korb/Korb data folder, please do not delete it",
                               "/Korb/data/",
                               "/Korb/data/.corvimo.lock",
                               "/Korb/data/macros.dll",
                               "/Korb/data/options.dll",
                               "/Korb/data/prompts.dll",
                               "/Korb/data/proxy.dll",
                               "/Korb/data/queues.dll",
                               "/Korb/data/senders.dll",
                               "/Korb/data/signs/",
                               "/Korb/data/signs/.corvimo.lock",
                               "/Korb/data/signs/signs.dll",
                               "/Korb/data/smtp.dll",
                               "/Korb/data/templates/",
                               "/Korb/data/templates/.corvimo.lock",
                               "/Korb/data/templates/templates.dll",
                               "/Korb/data/zips/",
                               "/Korb/data/zips/.corvimo.lock",
                               "/Korb/logs/",
                               "/Korb/logs/.corvimo.lock"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(QFileInfo(root).permissions() & 0x0077, 0);

    const Mailcore::DataPaths& p = DataFolders::Paths();
    EXPECT_EQ(p.psSMTPFile, root + QStringLiteral("/Korb/data/smtp.dll"));
    EXPECT_EQ(p.psLogsPath, root + QStringLiteral("/Korb/logs"));

    // The second start must leave every mode, byte and time as it was.
    const QStringList first = Snapshot(root);
    ASSERT_TRUE(DataFolders::InitDataFolders());
    EXPECT_EQ(Snapshot(root), first);
}

TEST_F(DataFoldersTest, OnlyAMissingFileIsCreatedAgain) {
    ASSERT_TRUE(DataFolders::InitDataFolders());
    const Mailcore::DataPaths& p = DataFolders::Paths();
    // An existing file's content must survive a start, and only the removed file comes back,
    // empty.
    Write(p.psSMTPFile, "kept\r\n");
    ASSERT_TRUE(QFile::remove(p.psMacrosFile));
    ASSERT_TRUE(DataFolders::InitDataFolders());
    EXPECT_EQ(Read(p.psSMTPFile), "kept\r\n");
    EXPECT_TRUE(QFileInfo::exists(p.psMacrosFile));
    EXPECT_EQ(QFileInfo(p.psMacrosFile).size(), 0);
}

TEST_F(DataFoldersTest, RootThatIsNotAbsoluteCreatesNothing) {
    QTemporaryDir cwd;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    // A relative data home must fail the start without creating anything in the current folder.
    qputenv("XDG_DATA_HOME", "relative/share");
    EXPECT_FALSE(DataFolders::InitDataFolders());
    EXPECT_FALSE(DataFolders::Paths().IsValid());
    EXPECT_TRUE(QDir(cwd.path()).isEmpty());
    // The old folder is restored before cwd's temporary folder is removed at the end of scope.
    QDir::setCurrent(saved);
    // An empty root also yields paths that are not valid.
    EXPECT_FALSE(Mailcore::DataPaths::FromRoot(QString()).IsValid());
}

// The all-users folder lies in the first folder of XDG_DATA_DIRS.
TEST_F(DataFoldersTest, OlderAllUsersFolderIsTakenOverOnce) {
    const QString older = CommonHome() + QStringLiteral("/Zelo/Korb");
    // The nested subfolder shows that the whole tree is copied, not only the top level.
    ASSERT_TRUE(QDir().mkpath(older + QStringLiteral("/data/templates/sub")));
    ASSERT_TRUE(QDir().mkpath(older + QStringLiteral("/logs")));
    Write(older + QStringLiteral("/data/smtp.dll"), "older account\r\n");
    Write(older + QStringLiteral("/data/templates/sub/x.dll"), "deep");
    Write(older + QStringLiteral("/logs/202001.log"), "log");

    ASSERT_TRUE(DataFolders::InitDataFolders());
    const Mailcore::DataPaths& p = DataFolders::Paths();
    EXPECT_EQ(Read(p.psSMTPFile), "older account\r\n");
    EXPECT_EQ(Read(p.psTemplatesPath + QStringLiteral("/sub/x.dll")), "deep");
    EXPECT_EQ(Read(p.psLogsPath + QStringLiteral("/202001.log")), "log");
    // A file missing from the older tree is still created.
    EXPECT_TRUE(QFileInfo::exists(p.psProxyFile));
    const Fundal::APIFuns api;
    EXPECT_EQ(api.ReadIni(p.psOptionsFile, "Other", "AppDataPath"), "True");

    // Once the flag is recorded, a later start must not copy over the user's own changes.
    Write(p.psSMTPFile, "mine\r\n");
    ASSERT_TRUE(DataFolders::InitDataFolders());
    EXPECT_EQ(Read(p.psSMTPFile), "mine\r\n");
}

TEST_F(DataFoldersTest, TakeOverIsSkippedWhenTheFlagIsSet) {
    ASSERT_TRUE(DataFolders::InitDataFolders());
    const Mailcore::DataPaths& p = DataFolders::Paths();
    // With the flag already set, the older smtp.dll is ignored and the user's file stays empty.
    ASSERT_TRUE(Fundal::APIFuns().WriteIni(p.psOptionsFile, "Other", "AppDataPath", "True"));

    const QString older = CommonHome() + QStringLiteral("/Zelo/Korb/data");
    ASSERT_TRUE(QDir().mkpath(older));
    Write(older + QStringLiteral("/smtp.dll"), "older account\r\n");
    ASSERT_TRUE(DataFolders::InitDataFolders());
    EXPECT_EQ(Read(p.psSMTPFile), "");
}

// XDG_DATA_DIRS may name the user's own data folder: nothing is taken over from itself.
TEST_F(DataFoldersTest, TheUsersOwnFolderIsNoAllUsersFolder) {
    ASSERT_TRUE(DataFolders::InitDataFolders());
    const Mailcore::DataPaths& p = DataFolders::Paths();
    Write(p.psSMTPFile, "mine\r\n");
    // The path through ".." names the user's own data folder, and the flag staying empty shows
    // that no take-over ran.
    qputenv("XDG_DATA_DIRS", (DataHome() + QStringLiteral("/../data")).toLocal8Bit());
    ASSERT_TRUE(DataFolders::InitDataFolders());
    EXPECT_EQ(Read(p.psSMTPFile), "mine\r\n");
    EXPECT_EQ(Fundal::APIFuns().ReadIni(p.psOptionsFile, "Other", "AppDataPath"), "");
}

// The start opens the data folders to their owner and leaves every file's mode alone: a file
// made read-only stays so, and one without any right stays unreadable, to be named where it is
// read.
TEST_F(DataFoldersTest, TheStartOpensTheFoldersAndLeavesFileModesAlone) {
    ASSERT_TRUE(DataFolders::InitDataFolders());
    const Mailcore::DataPaths& p = DataFolders::Paths();
    const QString top = p.psTemplatesPath + QStringLiteral("/head_a.dll");
    Write(top, "a");
    const QFile::Permissions readOnly = QFile::ReadOwner;
    ASSERT_TRUE(QFile::setPermissions(top, readOnly));
    ASSERT_TRUE(QFile::setPermissions(p.psSMTPFile, readOnly));
    // The options file loses every right, and the logs folder loses owner write.
    ASSERT_TRUE(QFile::setPermissions(p.psOptionsFile, {}));
    ASSERT_TRUE(QFile::setPermissions(p.psLogsPath, QFile::ReadOwner | QFile::ExeOwner));

    ASSERT_TRUE(DataFolders::InitDataFolders());
    // 0x7077 keeps the owner, group and other bits, so the mode is checked exactly.
    EXPECT_EQ(QFile::permissions(top) & 0x7077, readOnly);
    EXPECT_EQ(QFile::permissions(p.psSMTPFile) & 0x7077, readOnly);
    EXPECT_EQ(QFile::permissions(p.psOptionsFile) & 0x7077, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(p.psLogsPath) & QFile::WriteOwner);
    // Owner read and write are given back so the file can be read again once the test ends.
    ASSERT_TRUE(QFile::setPermissions(p.psOptionsFile, readOnly | QFile::WriteOwner));
}

} // namespace

// A writer killed mid-write leaves its temporary file; the next start removes it wherever the
// programs write, the config folder of the password key and the registry store included.
TEST_F(DataFoldersTest, AStartRemovesTemporaryFilesOfKilledWritersInEveryFolderItWrites) {
    ASSERT_TRUE(DataFolders::InitDataFolders());
    const QString korb = DataHome() + QStringLiteral("/Zelo/Korb");
    // The config folder is listed as well: temporary files are removed there too, not only in the
    // data tree.
    const QStringList folders{korb,
                              korb + "/data",
                              korb + "/data/signs",
                              korb + "/data/templates",
                              korb + "/data/zips",
                              korb + "/logs",
                              ConfigHome() + "/Zelo/Korb"};
    for (const QString& folder : folders) {
        QDir().mkpath(folder);
        // The ".corvimo-tmp-" name marks a leftover temporary file. kept.dll beside it shows that
        // only such names are removed.
        Write(folder + "/.corvimo-tmp-registry.json.Ab12Cd", "half");
        Write(folder + "/kept.dll", "whole");
    }
    ASSERT_TRUE(DataFolders::InitDataFolders());
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_FALSE(QFileInfo::exists(folder + "/.corvimo-tmp-registry.json.Ab12Cd"));
        EXPECT_EQ(Read(folder + "/kept.dll"), "whole");
    }
}
