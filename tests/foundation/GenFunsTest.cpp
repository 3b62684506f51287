// General functions: names, colours, membership, file counts and list columns.
#include "foundation/GenFuns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

using Fundal::GenFuns;

// Weekdays 1 to 7 map to Sun to Sat and months 1 to 12 to Jan to Dec. The values 0, 8, 13 and -1
// fall outside those ranges and give empty texts.
TEST(GenFunsTest, EnglishNamesWhateverTheLocale) {
    GenFuns gen;
    const QStringList days = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", ""};
    for (qint16 i = 0; i <= 8; ++i)
        EXPECT_EQ(gen.GetEnglishWeekday(i), days.at(i)) << i;
    const QStringList months = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", ""};
    for (qint16 i = 0; i <= 13; ++i)
        EXPECT_EQ(gen.GetEnglishShortMonth(i), months.at(i)) << i;
    EXPECT_EQ(gen.GetEnglishWeekday(-1), QString());
}

// The colour holds red in the low byte, so 0x0080FF has red FF, green 80 and blue 00, giving
// "#FF8000". 0x010000 puts 01 in blue, giving "#000001". For -1, the low 24 bits are all ones,
// giving "#FFFFFF".
TEST(GenFunsTest, HtmlColourFromRedInTheLowestByte) {
    const struct {
        qint32 color;
        const char* html;
    } cases[] = {{0, "#000000"},        {0xFFFFFF, "#FFFFFF"}, {0x0080FF, "#FF8000"},
                 {0x0A0B0C, "#0C0B0A"}, {0x010000, "#000001"}, {-1, "#FFFFFF"}};
    for (const auto& c : cases)
        EXPECT_EQ(GenFuns().LongToHTMLColor(c.color), QString::fromLatin1(c.html)) << c.color;
}

// Numbers of different types match by value, so the double 2.0 and the qint64 2 both match the int
// 2. Texts match only with exact case, and a bool never matches the text "True".
TEST(GenFunsTest, InVarComparesNumbersByValueAndTextsExactly) {
    GenFuns gen;
    const QVariantList list = {QStringLiteral("A"), 2, 3.5, QStringLiteral("True")};
    EXPECT_FALSE(gen.InVar(QStringLiteral("a"), list));
    EXPECT_TRUE(gen.InVar(QStringLiteral("A"), list));
    EXPECT_TRUE(gen.InVar(2.0, list));
    EXPECT_TRUE(gen.InVar(QVariant::fromValue<qint64>(2), list));
    EXPECT_TRUE(gen.InVar(3.5, list));
    EXPECT_FALSE(gen.InVar(QStringLiteral("2"), list)); // a text never equals a number
    EXPECT_FALSE(gen.InVar(true, list));
    EXPECT_TRUE(gen.InVar(QStringLiteral("True"), list));
    EXPECT_FALSE(gen.InVar(QStringLiteral("A"), {}));
}

// An empty folder counts 0. The count goes down the tree and includes the hidden file, and empty
// folders add nothing, so the five files give 5. A file path, a blank path and a missing path each
// give -1.
TEST(GenFunsTest, FileCountOfAFolderTree) {
    QTemporaryDir folder;
    GenFuns gen;
    EXPECT_EQ(gen.GetFilesQty(folder.path()), 0);
    for (const char* name : {"a", "b/c", "b/d/e", "b/d/f", "b/.hidden"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder.filePath("empty/deeper"));
    EXPECT_EQ(gen.GetFilesQty(folder.path()), 5);
    EXPECT_EQ(gen.GetFilesQty(folder.filePath("a")), -1);
    EXPECT_EQ(gen.GetFilesQty(QStringLiteral("   ")), -1);
    EXPECT_EQ(gen.GetFilesQty(folder.filePath("missing")), -1);
}

// Checks symbolic links and a .desktop entry of type Link whose file URL names the temporary
// folder. A link is good only when its target exists.
TEST(GenFunsTest, CheckShortcutFollowsLinks) {
    QTemporaryDir folder;
    const QString target = folder.filePath("target.txt");
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, folder.filePath("good.lnk")));
    ASSERT_TRUE(QFile::link(folder.filePath("gone.txt"), folder.filePath("dangling.lnk")));
    QFile desktop(folder.filePath("folder.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Link\nURL=file://" + QFile::encodeName(folder.path()) +
                  "\n");
    desktop.close();
    GenFuns gen;
    EXPECT_TRUE(gen.CheckShortcut(folder.filePath("good.lnk")));
    EXPECT_FALSE(gen.CheckShortcut(folder.filePath("dangling.lnk")));
    EXPECT_TRUE(gen.CheckShortcut(desktop.fileName()));
    EXPECT_FALSE(gen.CheckShortcut(target)); // a plain file points nowhere
    EXPECT_FALSE(gen.CheckShortcut(folder.filePath("missing.lnk")));
}

// The header item's Qt::UserRole value on column 1 sets that column's minimum width to 300.
TEST(GenFunsTest, ColumnsFitTheirContentButNotBelowTheirTag) {
    QTreeWidget list;
    list.setColumnCount(2);
    list.headerItem()->setData(1, Qt::UserRole, 300);
    GenFuns gen;
    list.setColumnWidth(0, 77);
    // With no items the widths are left alone, so column 0 stays 77 and column 1 is not raised to
    // its 300 minimum.
    gen.AdjListColWid(&list); // no items: nothing changes
    EXPECT_EQ(list.columnWidth(0), 77);
    EXPECT_NE(list.columnWidth(1), 300);

    // Sixty "W" characters push column 0 past 100. Column 1 holds only "x", so its width is raised
    // to the tag value of 300.
    new QTreeWidgetItem(&list, {QString(60, u'W'), QStringLiteral("x")});
    gen.AdjListColWid(&list);
    EXPECT_GT(list.columnWidth(0), 100);
    EXPECT_EQ(list.columnWidth(1), 300);
    // A null list must be accepted without effect.
    gen.AdjListColWid(nullptr);
}
