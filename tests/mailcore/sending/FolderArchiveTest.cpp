#include "mailcore/sending/FolderArchive.h"
#include "mailcore/sending/ZipsFolder.h"
#include "tests/mailcore/sending/TestFiles.h"
#include "tests/mailcore/sending/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <sys/stat.h>

using Mailcore::FolderArchive;
using Mailcore::ZipsFolder;
using MailcoreTest::ReadZip;
using MailcoreTest::Sha256;

using MailcoreTest::WriteFile;

namespace {

QStringList Names(const QJsonObject& zip) {
    return zip[u"entries"].toObject().keys();
}

} // namespace

TEST(FolderArchive, ItemNameIsBehindLastSlash) {
    EXPECT_EQ(FolderArchive::ItemName(QStringLiteral("/home/a/Docs")), QStringLiteral("Docs"));
    EXPECT_EQ(FolderArchive::ItemName(QStringLiteral("/home/a/report.pdf")),
              QStringLiteral("report.pdf"));
    EXPECT_EQ(FolderArchive::ItemName(QStringLiteral("/media/usb/")), QStringLiteral("usb"));
    EXPECT_EQ(FolderArchive::ItemName(QStringLiteral("/home/a/Docs//")), QStringLiteral("Docs"));
    EXPECT_EQ(FolderArchive::ItemName(QStringLiteral("Docs")), QStringLiteral("Docs"));
}

// Nine folder levels travel, the tenth does not; empty sub-folders travel as entries.
TEST(FolderArchive, PacksTreeNineLevelsDeepWithEmptyFolders) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Docs"));
    WriteFile(root + u"/top.txt", "top");
    WriteFile(root + u"/.hidden", "h");
    WriteFile(root + u"/sub/inner.bin", QByteArray(70000, 'x'));
    QDir().mkpath(root + u"/empty");
    QString deep = root;
    for (int level = 1; level <= 9; ++level)
        deep += u"/d" + QString::number(level);
    WriteFile(deep + u"/tooDeep.txt", "no");
    WriteFile(QFileInfo(deep).path() + u"/deepest.txt", "yes");

    const QString archive = tmp.filePath(QStringLiteral("Docs.zip"));
    ASSERT_TRUE(FolderArchive::Write(root, archive));
    const QJsonObject zip = ReadZip(archive);
    ASSERT_FALSE(zip.isEmpty());
    EXPECT_TRUE(zip[u"bad"].isNull());
    const QJsonObject entries = zip[u"entries"].toObject();
    EXPECT_TRUE(entries.contains(u"top.txt"));
    EXPECT_TRUE(entries.contains(u".hidden"));
    EXPECT_TRUE(entries[u"empty/"][u"dir"].toBool());
    EXPECT_EQ(entries[u"sub/inner.bin"][u"sha256"].toString(), Sha256(QByteArray(70000, 'x')));
    EXPECT_TRUE(entries.contains(u"d1/d2/d3/d4/d5/d6/d7/d8/deepest.txt"));
    EXPECT_FALSE(entries.contains(u"d1/d2/d3/d4/d5/d6/d7/d8/d9/"));
    for (const QString& name : entries.keys())
        EXPECT_FALSE(name.contains(u"tooDeep")) << name.toStdString();
}

// A pipe would block the packing for good and a dangling link would fail the whole send;
// only what can be read as a file travels.
TEST(FolderArchive, PacksReadableFilesOnly) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Docs"));
    WriteFile(root + u"/a.txt", "a");
    ASSERT_EQ(mkfifo(QFile::encodeName(root + u"/pipe").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(root + u"/missing.txt", root + u"/dangling.txt"));
    ASSERT_TRUE(QFile::link(root + u"/a.txt", root + u"/link.txt"));

    const QString archive = tmp.filePath(QStringLiteral("Docs.zip"));
    ASSERT_TRUE(FolderArchive::Write(root, archive));
    const QJsonObject zip = ReadZip(archive);
    EXPECT_EQ(Names(zip), (QStringList{u"a.txt"_qs, u"link.txt"_qs}));
    EXPECT_EQ(zip[u"entries"][u"link.txt"][u"sha256"].toString(), Sha256("a"));
}

TEST(FolderArchive, EmptyFolderGetsMarker) {
    QTemporaryDir tmp;
    const QString empty = tmp.filePath(QStringLiteral("Empty"));
    QDir().mkpath(empty);
    ASSERT_TRUE(FolderArchive::MarkIfEmpty(empty));
    QFile marker(empty + u"/you-got-an-empty-folder.txt");
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QByteArray("\r\n"));

    const QString archive = tmp.filePath(QStringLiteral("Empty.zip"));
    ASSERT_TRUE(FolderArchive::Write(empty, archive));
    EXPECT_EQ(Names(ReadZip(archive)), QStringList{u"you-got-an-empty-folder.txt"_qs});
}

TEST(FolderArchive, FolderWithOnlyEmptySubFolderGetsNoMarker) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Shell"));
    QDir().mkpath(root + u"/inner");
    EXPECT_TRUE(FolderArchive::MarkIfEmpty(root));
    EXPECT_FALSE(QFile::exists(root + u"/you-got-an-empty-folder.txt"));
    const QString archive = tmp.filePath(QStringLiteral("Shell.zip"));
    ASSERT_TRUE(FolderArchive::Write(root, archive));
    EXPECT_EQ(Names(ReadZip(archive)), QStringList{u"inner/"_qs});
}

TEST(FolderArchive, FailureLeavesNoArchive) {
    QTemporaryDir tmp;
    WriteFile(tmp.filePath(QStringLiteral("src/a.txt")), "a");
    // No folder to write into.
    const QString nowhere = tmp.filePath(QStringLiteral("missing/a.zip"));
    EXPECT_FALSE(FolderArchive::Write(tmp.filePath(QStringLiteral("src")), nowhere));
    EXPECT_FALSE(QFile::exists(nowhere));
    // No folder to pack.
    const QString vanished = tmp.filePath(QStringLiteral("v.zip"));
    EXPECT_FALSE(FolderArchive::Write(tmp.filePath(QStringLiteral("gone")), vanished));
    EXPECT_FALSE(QFile::exists(vanished));
    // A folder with nothing to pack cannot make an archive.
    QDir().mkpath(tmp.filePath(QStringLiteral("bare")));
    EXPECT_FALSE(FolderArchive::Write(tmp.filePath(QStringLiteral("bare")),
                                      tmp.filePath(QStringLiteral("bare.zip"))));
}

TEST(ZipsFolder, NumbersTakenNames) {
    QTemporaryDir tmp;
    const ZipsFolder zips(tmp.path());
    const QString first = zips.FreeArchivePath(QStringLiteral("Docs"));
    EXPECT_EQ(first, tmp.filePath(QStringLiteral("Docs.zip")));
    WriteFile(first, "z");
    EXPECT_EQ(zips.FreeArchivePath(QStringLiteral("Docs")), tmp.filePath(u"0Docs.zip"_qs));
    WriteFile(tmp.filePath(u"0Docs.zip"_qs), "z");
    EXPECT_EQ(zips.FreeArchivePath(QStringLiteral("Docs")), tmp.filePath(u"1Docs.zip"_qs));
    EXPECT_EQ(zips.FreeArchivePath(QString()), tmp.filePath(u".zip"_qs));
}

TEST(ZipsFolder, CleanTakesFilesOnlyAndLeavesSchedulerArchives) {
    QTemporaryDir tmp;
    const QString zipsPath = tmp.filePath(u"zips"_qs);
    const ZipsFolder manual = ZipsFolder::ForMode(zipsPath, u"M"_qs);
    const ZipsFolder scheduler = ZipsFolder::ForMode(zipsPath, u"A"_qs);
    EXPECT_EQ(manual.Path(), zipsPath);
    EXPECT_NE(scheduler.Path(), zipsPath);
    WriteFile(zipsPath + u"/Docs.zip", "z");
    WriteFile(zipsPath + u"/.hidden.zip", "z");
    WriteFile(zipsPath + u"/locked.zip", "z");
    QFile::setPermissions(zipsPath + u"/locked.zip", QFileDevice::ReadOwner);
    WriteFile(scheduler.Path() + u"/Auto.zip", "z");

    manual.Clean();
    EXPECT_TRUE(QDir(zipsPath).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFile::exists(scheduler.Path() + u"/Auto.zip"));
    scheduler.Clean();
    EXPECT_FALSE(QFile::exists(scheduler.Path() + u"/Auto.zip"));
}

TEST(ZipsFolder, CleanNeedsAbsolutePath) {
    QTemporaryDir tmp;
    WriteFile(tmp.filePath(u"keep.zip"_qs), "z");
    const QString before = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    ZipsFolder(QString()).Clean();
    ZipsFolder(u"."_qs).Clean();
    ZipsFolder::ForMode(QString(), u"A"_qs).Clean();
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(tmp.filePath(u"keep.zip"_qs)));
    EXPECT_FALSE(ZipsFolder::ForMode(QString(), u"A"_qs).IsReal());
}
