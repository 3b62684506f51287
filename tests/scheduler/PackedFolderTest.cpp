#include "scheduler/PackedFolder.h"

#include "SchedulerFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

using SchedulerTest::WriteBytes;
using Tavrels::PackedFolder;

QStringList Entries(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

class PackedFolderTest : public SchedulerTest::DataFolderTest {};

TEST_F(PackedFolderTest, EmptiesOnlyFilesUnchangedSincePacking) {
    const QString folder = root.filePath("sent");
    WriteBytes(folder + "/a.txt", "a");
    WriteBytes(folder + "/changed.txt", "old");
    WriteBytes(folder + "/sub/deeper/b.txt", "b");
    const QString outside = root.filePath("outside");
    WriteBytes(outside + "/keep.txt", "keep");
    ASSERT_TRUE(QFile::link(outside, folder + "/linked"));
    const PackedFolder packed = PackedFolder::Snapshot(folder);

    WriteBytes(folder + "/new.txt", "arrived later");
    WriteBytes(folder + "/changed.txt", "changed after packing");
    PackedFolder::EmptyFolders({packed}, paths.DataFolder);

    EXPECT_EQ(Entries(folder), (QStringList{"changed.txt", "linked", "new.txt"}));
    EXPECT_EQ(Entries(outside), QStringList{"keep.txt"});
}

TEST_F(PackedFolderTest, LeavesLinksHomeAndTheDataFolderAloneAndRecreatesAMissingFolder) {
    const QByteArray savedHome = qgetenv("HOME");
    const QString home = root.filePath("home");
    WriteBytes(home + "/h.txt", "h");
    qputenv("HOME", home.toLocal8Bit());
    WriteBytes(paths.DataFolder + "/marker", "m");
    const QString target = root.filePath("target");
    WriteBytes(target + "/t.txt", "t");
    ASSERT_TRUE(QFile::link(target, root.filePath("link")));

    const QList<PackedFolder> folders{
        PackedFolder::Snapshot(paths.DataFolder),
        PackedFolder::Snapshot(QFileInfo(paths.DataFolder).path()),
        PackedFolder::Snapshot(home),
        PackedFolder{root.filePath("link"), PackedFolder::Snapshot(target).Files},
        PackedFolder{root.filePath("gone"), {}},
    };
    PackedFolder::EmptyFolders(folders, paths.DataFolder);
    qputenv("HOME", savedHome);

    EXPECT_TRUE(QFileInfo::exists(paths.DataFolder + "/marker"));
    EXPECT_TRUE(QFileInfo::exists(home + "/h.txt"));
    EXPECT_TRUE(QFileInfo::exists(target + "/t.txt"));
    EXPECT_TRUE(QFileInfo(root.filePath("gone")).isDir());
}

} // namespace
