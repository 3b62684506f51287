// The file-system service on real folders.
#include "foundation/FileSystemObject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Fundal::FileSystemObject;

namespace {

// Each test gets a new temporary folder, which is removed with the fixture. The helpers resolve
// relative names inside it, so "src/a.txt" means a file under that folder.
class FileSystemObjectTest : public testing::Test {
protected:
    QString Path(const QString& relative) const { return folder_.filePath(relative); }
    // Parent folders are made first, so nested names such as "src/sub/b.txt" need no setup. An
    // ASSERT failure inside this void helper returns only from the helper, not from the test.
    void Make(const QString& relative, const QByteArray& bytes = "data") {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Content(const QString& relative) const {
        QFile file(Path(relative));
        // The "<missing>" marker tells an absent file from an empty one, which matters where
        // CreateTextFile must leave zero bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList Files(const QString& relative) const {
        // Lists only plain files, sorted by name, so subfolders stay out and the result can be
        // compared with fixed lists.
        return QDir(Path(relative)).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir folder_;
    FileSystemObject fso_;
};

} // namespace

TEST_F(FileSystemObjectTest, ExistenceTellsFilesFromFolders) {
    Make(QStringLiteral("a.txt"));
    EXPECT_TRUE(fso_.FileExists(Path("a.txt")));
    EXPECT_FALSE(fso_.FileExists(folder_.path()));
    EXPECT_TRUE(fso_.FolderExists(folder_.path()));
    EXPECT_FALSE(fso_.FolderExists(Path("a.txt")));
    EXPECT_FALSE(fso_.FileExists(Path("missing")));
}

TEST_F(FileSystemObjectTest, CreateFolderNeedsItsParentAndNoNameInTheWay) {
    EXPECT_TRUE(fso_.CreateFolder(Path("new")));
    // A second create fails because the name is already taken.
    EXPECT_FALSE(fso_.CreateFolder(Path("new")));
    // The parent "no" does not exist, and the call does not make missing parents.
    EXPECT_FALSE(fso_.CreateFolder(Path("no/parent")));
}

TEST_F(FileSystemObjectTest, CreateTextFileReplacesWithAnEmptyFile) {
    Make(QStringLiteral("t.txt"), "old content");
    EXPECT_TRUE(fso_.CreateTextFile(Path("t.txt")));
    EXPECT_EQ(Content("t.txt"), QByteArray());
}

// Copying merges into an existing destination: same-named files are overwritten and files only in
// the destination are kept.
TEST_F(FileSystemObjectTest, CopyFolderMergesAndOverwrites) {
    Make(QStringLiteral("src/a.txt"), "new a");
    Make(QStringLiteral("src/sub/b.txt"), "b");
    Make(QStringLiteral("dst/a.txt"), "old a");
    Make(QStringLiteral("dst/only.txt"), "stays");
    EXPECT_TRUE(fso_.CopyFolder(Path("src"), Path("dst")));
    EXPECT_EQ(Content("dst/a.txt"), QByteArray("new a"));
    EXPECT_EQ(Content("dst/sub/b.txt"), QByteArray("b"));
    EXPECT_EQ(Content("dst/only.txt"), QByteArray("stays"));
    EXPECT_FALSE(fso_.CopyFolder(Path("missing"), Path("dst")));
    // Into itself or below itself: refused, nothing made.
    EXPECT_FALSE(fso_.CopyFolder(Path("src"), Path("src")));
    // A destination below the source is refused too; the next line checks that nothing was created
    // there.
    EXPECT_FALSE(fso_.CopyFolder(Path("src"), Path("src/sub/copy")));
    EXPECT_FALSE(QFileInfo::exists(Path("src/sub/copy")));
}

TEST_F(FileSystemObjectTest, DeleteFileByNameOrPattern) {
    for (const char* name : {"a.zip", "b.zip", "c.txt", "noext", "sub/d.zip"})
        Make(QString::fromLatin1(name));
    // Leaves only owner-read permission, to show that a read-only file is still deleted.
    QFile::setPermissions(Path("a.zip"), QFile::ReadOwner); // read-only goes too
    // The pattern matches only in the named folder, so "sub/d.zip" survives.
    EXPECT_TRUE(fso_.DeleteFile(Path("*.zip")));
    EXPECT_EQ(Files(""), (QStringList{"c.txt", "noext"}));
    EXPECT_EQ(Files("sub"), QStringList{"d.zip"});
    EXPECT_FALSE(fso_.DeleteFile(Path("*.zip"))); // nothing left to delete
    EXPECT_TRUE(fso_.DeleteFile(Path("*.*")));    // also names without an extension
    EXPECT_EQ(Files(""), QStringList());
    EXPECT_FALSE(fso_.DeleteFile(Path("missing.txt")));
    // A folder name given to DeleteFile is not deleted and gives false.
    EXPECT_FALSE(fso_.DeleteFile(Path("sub")));
}

TEST_F(FileSystemObjectTest, DeleteFolderTakesEverythingBelow) {
    Make(QStringLiteral("tree/a/b/c.txt"));
    EXPECT_TRUE(fso_.DeleteFolder(Path("tree")));
    EXPECT_FALSE(QFileInfo::exists(Path("tree")));
    EXPECT_FALSE(fso_.DeleteFolder(Path("tree")));
}

TEST_F(FileSystemObjectTest, MoveFileRefusesAnExistingDestination) {
    Make(QStringLiteral("a.txt"), "a");
    Make(QStringLiteral("b.txt"), "b");
    // Refused because b.txt exists; b keeps its content and a is not moved.
    EXPECT_FALSE(fso_.MoveFile(Path("a.txt"), Path("b.txt")));
    EXPECT_EQ(Content("b.txt"), QByteArray("b"));
    EXPECT_TRUE(fso_.MoveFile(Path("a.txt"), Path("c.txt")));
    EXPECT_EQ(Content("c.txt"), QByteArray("a"));
    EXPECT_FALSE(fso_.FileExists(Path("a.txt")));
}

TEST_F(FileSystemObjectTest, FolderAndFileObjects) {
    Make(QStringLiteral("box/one.txt"), "12345");
    Make(QStringLiteral("box/two.txt"), "123");
    Make(QStringLiteral("box/inner/deep.bin"), "1234567890");
    QDir().mkpath(Path("box/empty"));
    const auto folder = fso_.GetFolder(Path("box"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Name, QStringLiteral("box"));
    EXPECT_EQ(folder->Path, Path("box"));
    // Size counts the whole tree, 5 + 3 + 10 = 18. Files holds only the two direct files, and
    // SubFoldersCount counts "inner" and "empty".
    EXPECT_EQ(folder->Size, 18);
    EXPECT_EQ(folder->Files.size(), 2);
    EXPECT_EQ(folder->SubFoldersCount, 2);
    // A trailing slash is dropped from both Name and Path.
    const auto slashed = fso_.GetFolder(Path("box/"));
    ASSERT_TRUE(slashed);
    EXPECT_EQ(slashed->Name, QStringLiteral("box"));
    EXPECT_EQ(slashed->Path, Path("box"));
    const auto file = fso_.GetFile(Path("box/one.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Name, QStringLiteral("one.txt"));
    EXPECT_EQ(file->Size, 5);
    // Each getter returns null for the other kind of entry.
    EXPECT_FALSE(fso_.GetFolder(Path("box/one.txt")));
    EXPECT_FALSE(fso_.GetFile(Path("box")));
}

TEST_F(FileSystemObjectTest, TextStreamReadsLinesAndTheRest) {
    // Mixed CR LF and LF ends are both read as line ends by ReadLine.
    Make(QStringLiteral("t.txt"), "one\r\ntwo\nthree\r\nrest\r\nof it");
    auto stream = fso_.OpenTextFile(Path("t.txt"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->ReadLine(), QStringLiteral("one"));
    EXPECT_EQ(stream->ReadLine(), QStringLiteral("two"));
    EXPECT_EQ(stream->ReadLine(), QStringLiteral("three"));
    EXPECT_FALSE(stream->AtEndOfStream());
    // ReadAll returns the rest of the file as it is, keeping its CR LF.
    EXPECT_EQ(stream->ReadAll(), QStringLiteral("rest\r\nof it"));
    EXPECT_TRUE(stream->AtEndOfStream());
    EXPECT_FALSE(fso_.OpenTextFile(Path("missing")));
}
