/*
 * Drives AttachmentCommands on a real QListWidget with files made in a temporary folder, answering
 * the common dialog and message box seams from the fixture. Each test fills chosen with what the
 * dialog returns, runs a command by index, and checks the captions, the listed paths, the count of
 * change calls, the dialog titles, the boxes shown and the paths opened. Run returns false when
 * the command leaves out its end step.
 */
#include "app/editor/AttachmentCommands.h"
#include "mailcore/data/Tips.h"
#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tips/KeyTipsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

using Platform::CommonDialogSeam;
using Platform::MessageBoxSeam;
using Tavrel::AttachmentCommands;
using Tavrel::AttachmentList;

namespace {

// A list, real files, the dialogs answered from `chosen` and every box, change and opened path
// recorded.
class AttachmentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(tips.path()));
        CommonDialogSeam::SetHandler([this](const CommonDialogSeam::Request& request) {
            titles << request.title;
            CommonDialogSeam::Answer answer;
            // An empty chosen list stands for a cancelled dialog: accepted is false and no files
            // come back.
            answer.accepted = !chosen.isEmpty();
            answer.files = chosen;
            return answer;
        });
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                return MessageBoxSeam::Answer::Ok;
            });
    }
    // The handlers are cleared so no later test reaches this fixture's captured this.
    void TearDown() override {
        CommonDialogSeam::SetHandler({});
        MessageBoxSeam::SetHandler({});
    }

    // Makes a file of the given size under the temporary folder, creating parent folders as
    // needed, and returns its full path.
    QString File(const QString& relative, qint64 bytes) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        return path;
    }

    // A fresh AttachmentCommands over the same list for each call; the hooks count changes and
    // record opened paths.
    bool Run(int index) {
        AttachmentCommands commands(nullptr, AttachmentList(&list),
                                    {[this] { ++changes; },
                                     [this](const QString& p) {
                                         opened << p;
                                     }});
        return commands.Run(index);
    }

    QStringList Captions() const {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }

    QTemporaryDir tips;
    QTemporaryDir dir;
    QListWidget list;
    QStringList chosen;
    QStringList titles;
    QStringList boxes;
    QStringList opened;
    int changes = 0;
};

// Captions give sizes in whole KB: 500 bytes shows as 0, and 1536 and 2560 bytes (1.5 and 2.5 KB)
// both show as 2. A same-named file from another folder is listed again.
TEST_F(AttachmentCommandsTest, AddsFilesWithTheirSizesAndKeepsSameNamesFromOtherFolders) {
    const QString a = File("a.txt", 500);
    const QString b = File("b.bin", 1536);
    const QString c = File("c.dat", 2560);
    const QString other = File("sub/a.txt", 1);
    chosen = {a, b, c};
    EXPECT_TRUE(Run(AttachmentCommands::AddFilesIndex));
    EXPECT_EQ(titles, QStringList{"Select Files"});
    chosen = {other};
    EXPECT_TRUE(Run(AttachmentCommands::AddFilesIndex));
    EXPECT_EQ(Captions(),
              (QStringList{"a.txt (0 KB)", "b.bin (2 KB)", "c.dat (2 KB)", "a.txt (0 KB)"}));
    EXPECT_EQ(AttachmentList(&list).Paths(), (QStringList{a, b, c, other}));
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(list.item(0)->icon().isNull());
}

// a is already listed and is skipped; gone.txt does not exist, so c after it is never added. That
// makes two changes, one per added file.
TEST_F(AttachmentCommandsTest, ListedPathIsSkippedAndAMissingOneEndsTheSelection) {
    const QString a = File("a.txt", 10);
    const QString b = File("b.txt", 10);
    const QString c = File("c.txt", 10);
    chosen = {a};
    Run(AttachmentCommands::AddFilesIndex);
    chosen = {a, b, dir.filePath("gone.txt"), c};
    EXPECT_TRUE(Run(AttachmentCommands::AddFilesIndex));
    EXPECT_EQ(AttachmentList(&list).Paths(), (QStringList{a, b}));
    EXPECT_EQ(changes, 2);
}

// The folder's size counts its sub-folders: 1024 plus 2048 bytes shows as 3 KB.
TEST_F(AttachmentCommandsTest, FolderCountsItsSubFoldersAndTheRootIsRefused) {
    File("docs/one.txt", 1024);
    File("docs/deep/two.txt", 2048);
    chosen = {dir.filePath("docs")};
    EXPECT_TRUE(Run(AttachmentCommands::AddFolderIndex));
    EXPECT_EQ(titles, QStringList{"Select Folder"});
    EXPECT_EQ(Captions(), QStringList{"docs (3 KB)"});

    // The file system root is refused with the DRIVE_ATT box, and the list is left as it was.
    chosen = {QStringLiteral("/")};
    EXPECT_FALSE(Run(AttachmentCommands::AddFolderIndex)); // no end step
    EXPECT_EQ(boxes, QStringList{"DRIVE_ATT"});
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(AttachmentCommandsTest, CancelledDialogsLeaveOutTheEndStep) {
    EXPECT_FALSE(Run(AttachmentCommands::AddFilesIndex));
    EXPECT_FALSE(Run(AttachmentCommands::AddFolderIndex));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(boxes.isEmpty());
}

// With nothing selected, Remove and Open still return true but change nothing.
TEST_F(AttachmentCommandsTest, RemoveClearAndOpenActOnTheSelection) {
    chosen = {File("a.txt", 1), File("b.txt", 1)};
    Run(AttachmentCommands::AddFilesIndex);
    changes = 0;
    // Nothing selected: no change, nothing opened.
    EXPECT_TRUE(Run(AttachmentCommands::RemoveIndex));
    EXPECT_TRUE(Run(AttachmentCommands::OpenIndex));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(opened.isEmpty());

    list.item(1)->setSelected(true);
    Run(AttachmentCommands::OpenIndex);
    EXPECT_EQ(opened, QStringList{chosen[1]});
    Run(AttachmentCommands::RemoveIndex);
    EXPECT_EQ(AttachmentList(&list).Paths(), QStringList{chosen[0]});
    EXPECT_EQ(changes, 1);
    Run(AttachmentCommands::ClearIndex);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(changes, 2);
}

} // namespace
