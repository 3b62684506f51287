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
    EXPECT_EQ(file.readAll(), "ann@example.com\r\n  \r\nBob <bob@example.com>\r\n"
                              "Ann@example.com\r\nTab Name <t@example.com>\r\n");
    EXPECT_EQ(prompts.ReadPrompts(), QStringList({"ann@example.com", "Bob <bob@example.com>",
                                                  "Ann@example.com", "Tab Name <t@example.com>"}));
    EXPECT_TRUE(InputPrompts(dir.filePath("none.dll")).ReadPrompts().isEmpty());
}
