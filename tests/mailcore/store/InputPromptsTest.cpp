/*
 * Tests InputPrompts, which keeps prompt entries in a file, one per line. SavePrompts splits each
 * given text at commas, trims each entry and appends only entries not already present, comparing
 * with case. ReadPrompts returns each line that is not made of spaces only.
 */
#include "mailcore/data/InputPrompts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Mailcore::InputPrompts;

TEST(InputPrompts, SavesNewEntriesOnceAsOneLineEachAndReadsNonBlankLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("prompts.dll");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ann@example.com\r\n  \r\n");
    }
    const InputPrompts prompts(path);
    prompts.SavePrompts({" ann@example.com , Bob <bob@example.com>,", "",
                         "Ann@example.com, Bob <bob@example.com>, Tab\tName <t@example.com>"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Existing lines, the blank one included, stay as they were.
    EXPECT_EQ(file.readAll(), "ann@example.com\r\n  \r\nBob <bob@example.com>\r\n"
                              "Ann@example.com\r\nTab Name <t@example.com>\r\n");
    EXPECT_EQ(prompts.ReadPrompts(), QStringList({"ann@example.com", "Bob <bob@example.com>",
                                                  "Ann@example.com", "Tab Name <t@example.com>"}));
    EXPECT_TRUE(InputPrompts(dir.filePath("none.dll")).ReadPrompts().isEmpty());
}

TEST(InputPrompts, EveryLineEndCountsAndOnlySpacesMakeALineBlank) {
    QTemporaryDir dir;
    const QString path = dir.filePath("prompts.dll");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a@example.org\rb@example.org\n\t\r\n   \r\n c@example.org ");
    }
    const InputPrompts prompts(path);
    EXPECT_EQ(prompts.ReadPrompts(),
              QStringList({"a@example.org", "b@example.org", "\t", " c@example.org "}));
    // Line breaks around the entries are trimmed away, leaving two entries.
    prompts.SavePrompts({"b@example.org", "d@example.org\r\n,\n e@example.org"});
    EXPECT_EQ(prompts.ReadPrompts().mid(4), QStringList({"d@example.org", "e@example.org"}));
}
