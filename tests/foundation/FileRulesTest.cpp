// Files written by other tools and links the user made: line ends, delete patterns and links.
#include "foundation/FileSystemObject.h"
#include "foundation/TxtFile.h"
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Fundal::FileSystemObject;
using Fundal::TxtFile;

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList Sorted(QStringList names) {
    names.sort();
    return names;
}

QStringList Names(const QString& folder) {
    return Sorted(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot));
}

} // namespace

// A line ends at CR LF, LF or a lone CR; a rewrite ends every line with CR LF.
TEST(FileRules, LineEnds) {
    QTemporaryDir folder;
    const QString file = folder.filePath("records.dll");
    const TxtFile txt;
    for (const QByteArray end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(end.toHex().toStdString());
        Write(file, "a\tone" + end + "b\ttwo" + end + "c\tthree" + end);
        EXPECT_EQ(txt.GetLineQty(file), 4);
        EXPECT_EQ(txt.ReadLastLine(file), "c\tthree");
        EXPECT_TRUE(txt.FindLine(file, "b\ttwo"));
        EXPECT_EQ(txt.GetLineStrByFind(file, "two"), "b\ttwo");
        auto stream = FileSystemObject().OpenTextFile(file);
        ASSERT_TRUE(stream);
        QStringList lines;
        while (!stream->AtEndOfStream())
            lines << stream->ReadLine();
        EXPECT_EQ(lines, (QStringList{"a\tone", "b\ttwo", "c\tthree"}));
        EXPECT_TRUE(txt.DeleteLine(file, "b", "\t", 0));
        EXPECT_EQ(Read(file), "a\tone\r\nc\tthree\r\n");

        Write(file, "[S]" + end + "k=v" + end + "[T]" + end + "k=w");
        EXPECT_EQ(Platform::IniFile::Read(file, "S", "k"), "v");
        EXPECT_EQ(Platform::IniFile::Read(file, "T", "k"), "w");
    }
    // Mixed ends: CR CR LF and LF CR are two ends each, so an empty line stands between.
    Write(file, "a\r\r\nb\n\rc\r\n\nd");
    EXPECT_EQ(txt.GetLineQty(file), 7);
    EXPECT_EQ(txt.ReadLastLine(file), "d");
    auto stream = FileSystemObject().OpenTextFile(file);
    ASSERT_TRUE(stream);
    QStringList lines;
    while (!stream->AtEndOfStream())
        lines << stream->ReadLine();
    EXPECT_EQ(lines, (QStringList{"a", "", "b", "", "c", "", "d"}));
    EXPECT_TRUE(txt.DeleteLine(file, ""));
    EXPECT_EQ(Read(file), "a\r\nb\r\nc\r\nd\r\n");

    // A last line left without its end by another tool keeps its own line on an append.
    Write(file, "a\tone");
    EXPECT_TRUE(txt.AppendLine(file, "b\ttwo"));
    EXPECT_EQ(Read(file), "a\tone\r\nb\ttwo\r\n");
}

// Only "*" and "?" are wildcards; "[" and "]" are plain; case does not count.
TEST(FileRules, DeletePatterns) {
    const QStringList files{"a[1].txt", "a1.txt", "b.txt", "note", "x.dat"};
    const struct {
        const char* pattern;
        QStringList left;
    } cases[] = {
        {"a[1].txt", {"a1.txt", "b.txt", "note", "x.dat"}},
        {"a[1]*", {"a1.txt", "b.txt", "note", "x.dat"}},
        {"a[0-9].txt", {"a[1].txt", "a1.txt", "b.txt", "note", "x.dat"}},
        {"?.txt", {"a[1].txt", "a1.txt", "note", "x.dat"}},
        {"*.TXT", {"note", "x.dat"}},
        {"note.*", {"a[1].txt", "a1.txt", "b.txt", "x.dat"}},
        {"*.*", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        QTemporaryDir folder;
        for (const QString& name : files)
            Write(folder.filePath(name), "x");
        FileSystemObject().DeleteFile(folder.filePath(QLatin1String(c.pattern)));
        EXPECT_EQ(Names(folder.path()), Sorted(c.left));
    }
}

// Deleting removes a link itself, never what it points to; a copy keeps a link a link.
TEST(FileRules, Links) {
    QTemporaryDir root;
    const QString outside = root.filePath("outside");
    const auto makeOutside = [&] {
        QDir().mkpath(outside);
        Write(outside + "/keep.txt", "mine");
    };
    const FileSystemObject fso;

    makeOutside();
    const QString linkedFolder = root.filePath("linked");
    ASSERT_TRUE(QFile::link(outside, linkedFolder));
    EXPECT_TRUE(fso.DeleteFolder(linkedFolder));
    EXPECT_FALSE(QFileInfo::exists(linkedFolder));
    EXPECT_EQ(Read(outside + "/keep.txt"), "mine");

    const QString tree = root.filePath("tree");
    QDir().mkpath(tree + "/sub");
    ASSERT_TRUE(QFile::link(outside, tree + "/sub/link"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", tree + "/file-link"));
    const QString copy = root.filePath("copy");
    EXPECT_TRUE(fso.CopyFolder(tree, copy));
    EXPECT_EQ(QFileInfo(copy + "/sub/link").symLinkTarget(), outside);
    EXPECT_EQ(QFileInfo(copy + "/file-link").symLinkTarget(), outside + "/keep.txt");
    EXPECT_TRUE(fso.DeleteFile(tree + "/*"));
    EXPECT_TRUE(fso.DeleteFolder(tree));
    EXPECT_TRUE(fso.DeleteFolder(copy));
    EXPECT_EQ(Names(outside), QStringList{"keep.txt"});
}
