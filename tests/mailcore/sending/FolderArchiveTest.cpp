#include "mailcore/sending/FolderArchive.h"
#include "mailcore/sending/ZipsFolder.h"
#include "tests/mailcore/sending/TestFiles.h"
#include "tests/mailcore/sending/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The whole tree travels, however deep; empty sub-folders travel as entries.
TEST(FolderArchive, PacksWholeTreeWithEmptyFolders) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Docs"));
    WriteFile(root + u"/top.txt", "top");
    WriteFile(root + u"/.hidden", "h");
    WriteFile(root + u"/sub/inner.bin", QByteArray(70000, 'x'));
    QDir().mkpath(root + u"/empty");
    QString deep;
    for (int level = 1; level <= 40; ++level)
        deep += u"d" + QString::number(level) + u'/';
    WriteFile(root + u'/' + deep + u"deepest.txt", "yes");

    const QString archive = tmp.filePath(QStringLiteral("Docs.zip"));
    ASSERT_EQ(FolderArchive::Write(root, archive), std::nullopt);
    const QJsonObject zip = ReadZip(archive);
    ASSERT_FALSE(zip.isEmpty());
    EXPECT_TRUE(zip[u"bad"].isNull());
    const QJsonObject entries = zip[u"entries"].toObject();
    EXPECT_TRUE(entries.contains(u"top.txt"));
    EXPECT_TRUE(entries.contains(u".hidden"));
    EXPECT_TRUE(entries[u"empty/"][u"dir"].toBool());
    EXPECT_EQ(entries[u"sub/inner.bin"][u"sha256"].toString(), Sha256(QByteArray(70000, 'x')));
    EXPECT_EQ(entries[deep + u"deepest.txt"][u"sha256"].toString(), Sha256("yes"));
}

// A name keeps the bytes the file system gives; only a UTF-8 one is flagged as such.
TEST(FolderArchive, NamesKeepTheirBytes) {
    QTemporaryDir tmp;
    const QByteArray root = QFile::encodeName(tmp.filePath(QStringLiteral("Docs")));
    ASSERT_EQ(mkdir(root.constData(), 0700), 0);
    const QByteArray latin1 = "caf\xE9 \xC0.txt"; // no UTF-8
    const QByteArray utf8 = "gr\xC3\xBC\xC3\x9F.txt";
    for (const QByteArray& name : {latin1, utf8, QByteArray("plain.txt")}) {
        const QByteArray path = root + '/' + name;
        const int fd = open(path.constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, name.constData(), name.size()), name.size());
        close(fd);
    }
    const QString archive = tmp.filePath(QStringLiteral("Docs.zip"));
    ASSERT_EQ(FolderArchive::Write(QFile::decodeName(root), archive), std::nullopt);
    const QJsonObject zip = ReadZip(archive);
    ASSERT_FALSE(zip.isEmpty());
    EXPECT_TRUE(zip[u"bad"].isNull());
    QHash<QByteArray, QJsonObject> byRaw;
    for (const QJsonValue& entry : zip[u"entries"].toObject())
        byRaw.insert(QByteArray::fromHex(entry[u"raw"].toString().toLatin1()), entry.toObject());
    ASSERT_EQ(byRaw.size(), 3);
    for (const QByteArray& name : {latin1, utf8, QByteArray("plain.txt")}) {
        ASSERT_TRUE(byRaw.contains(name)) << name.toHex().toStdString();
        EXPECT_EQ(byRaw[name][u"sha256"].toString(), Sha256(name));
    }
    EXPECT_FALSE(byRaw[latin1][u"utf8"].toBool());
    EXPECT_TRUE(byRaw[utf8][u"utf8"].toBool());
}

// A linked folder outside travels once under the link's name; a link to a folder that is
// packed anyway (an ancestor, a sibling, the same outside folder again) and a link that leads
// nowhere travel as links, so nothing is left out and nothing loops.
TEST(FolderArchive, LinksAreFollowedOnce) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Docs"));
    const QString outside = tmp.filePath(QStringLiteral("Outside"));
    WriteFile(root + u"/real/a.txt", "a");
    WriteFile(outside + u"/o.txt", "o");
    ASSERT_TRUE(QFile::link(outside, root + u"/linked"));
    ASSERT_TRUE(QFile::link(outside, root + u"/linkedAgain"));
    ASSERT_TRUE(QFile::link(root, root + u"/real/up"));
    ASSERT_TRUE(QFile::link(tmp.path(), root + u"/above"));
    ASSERT_TRUE(QFile::link(root + u"/real", root + u"/again"));
    ASSERT_TRUE(QFile::link(root + u"/real/a.txt", root + u"/fileLink.txt"));
    ASSERT_TRUE(QFile::link(root + u"/missing.txt", root + u"/dangling.txt"));
    ASSERT_TRUE(QFile::link(root + u"/self", root + u"/self"));

    const QString archive = tmp.filePath(QStringLiteral("Docs.zip"));
    ASSERT_EQ(FolderArchive::Write(root, archive), std::nullopt);
    const QJsonObject zip = ReadZip(archive);
    ASSERT_FALSE(zip.isEmpty());
    EXPECT_TRUE(zip[u"bad"].isNull());
    const QJsonObject entries = zip[u"entries"].toObject();
    EXPECT_EQ(Names(zip),
              (QStringList{u"above"_qs, u"again"_qs, u"dangling.txt"_qs, u"fileLink.txt"_qs,
                           u"linked/"_qs, u"linked/o.txt"_qs, u"linkedAgain"_qs, u"real/"_qs,
                           u"real/a.txt"_qs, u"real/up"_qs, u"self"_qs}));
    EXPECT_EQ(entries[u"fileLink.txt"][u"sha256"].toString(), Sha256("a"));
    EXPECT_FALSE(entries[u"fileLink.txt"].toObject().contains(u"link"));
    EXPECT_EQ(entries[u"linked/o.txt"][u"sha256"].toString(), Sha256("o"));
    EXPECT_EQ(entries[u"linkedAgain"][u"link"].toString(), outside);
    EXPECT_EQ(entries[u"real/up"][u"link"].toString(), root);
    EXPECT_EQ(entries[u"above"][u"link"].toString(), tmp.path());
    EXPECT_EQ(entries[u"again"][u"link"].toString(), root + u"/real");
    EXPECT_EQ(entries[u"dangling.txt"][u"link"].toString(), root + u"/missing.txt");
    EXPECT_EQ(entries[u"self"][u"link"].toString(), root + u"/self");
}

// What cannot be read to its end stops the archive, naming it: a pipe would block for good.
TEST(FolderArchive, WhatCannotBePackedIsNamed) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Docs"));
    WriteFile(root + u"/a.txt", "a");
    ASSERT_EQ(mkfifo(QFile::encodeName(root + u"/pipe").constData(), 0600), 0);
    const QString archive = tmp.filePath(QStringLiteral("Docs.zip"));
    EXPECT_EQ(FolderArchive::Write(root, archive), root + u"/pipe");
    EXPECT_FALSE(QFile::exists(archive));
}

// Only an ordinary user meets a file or folder it may not read.
TEST(FolderArchive, UnreadableEntryIsNamed) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    for (const QString& locked : {u"sub/secret.txt"_qs, u"sub"_qs}) {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("Docs"));
        WriteFile(root + u"/a.txt", "a");
        WriteFile(root + u"/sub/secret.txt", "s");
        ASSERT_EQ(chmod(QFile::encodeName(root + u'/' + locked).constData(), 0), 0);
        const QString archive = tmp.filePath(QStringLiteral("Docs.zip"));
        EXPECT_EQ(FolderArchive::Write(root, archive), root + u'/' + locked);
        EXPECT_FALSE(QFile::exists(archive));
        chmod(QFile::encodeName(root + u'/' + locked).constData(), 0700);
    }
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
    ASSERT_EQ(FolderArchive::Write(empty, archive), std::nullopt);
    EXPECT_EQ(Names(ReadZip(archive)), QStringList{u"you-got-an-empty-folder.txt"_qs});

    // Where the marker was not written into the folder, the archive holds it alone.
    const QString bare = tmp.filePath(QStringLiteral("Bare"));
    QDir().mkpath(bare);
    const QString bareArchive = tmp.filePath(QStringLiteral("Bare.zip"));
    ASSERT_EQ(FolderArchive::Write(bare, bareArchive), std::nullopt);
    EXPECT_EQ(Names(ReadZip(bareArchive)), QStringList{u"you-got-an-empty-folder.txt"_qs});
    EXPECT_FALSE(QFile::exists(bare + u"/you-got-an-empty-folder.txt"));
}

TEST(FolderArchive, FolderWithOnlyEmptySubFolderGetsNoMarker) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Shell"));
    QDir().mkpath(root + u"/inner");
    EXPECT_TRUE(FolderArchive::MarkIfEmpty(root));
    EXPECT_FALSE(QFile::exists(root + u"/you-got-an-empty-folder.txt"));
    const QString archive = tmp.filePath(QStringLiteral("Shell.zip"));
    ASSERT_EQ(FolderArchive::Write(root, archive), std::nullopt);
    EXPECT_EQ(Names(ReadZip(archive)), QStringList{u"inner/"_qs});
}

TEST(FolderArchive, FailureLeavesNoArchive) {
    QTemporaryDir tmp;
    WriteFile(tmp.filePath(QStringLiteral("src/a.txt")), "a");
    // No folder to write into.
    const QString nowhere = tmp.filePath(QStringLiteral("missing/a.zip"));
    EXPECT_EQ(FolderArchive::Write(tmp.filePath(QStringLiteral("src")), nowhere),
              tmp.filePath(QStringLiteral("src")));
    EXPECT_FALSE(QFile::exists(nowhere));
    // No folder to pack.
    const QString vanished = tmp.filePath(QStringLiteral("v.zip"));
    EXPECT_EQ(FolderArchive::Write(tmp.filePath(QStringLiteral("gone")), vanished),
              tmp.filePath(QStringLiteral("gone")));
    EXPECT_FALSE(QFile::exists(vanished));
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
