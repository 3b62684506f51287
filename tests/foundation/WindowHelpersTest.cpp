/*
 * Checks that the APIFuns window helpers turn their caller's arguments into dialog requests and
 * hand back each dialog's answer or an empty result. It also covers the clipboard, edit commands,
 * drops, file icons, list colours and the trash. DialogTest installs a CommonDialogSeam handler in
 * SetUp, so no real dialog opens: each request is appended to asked and answered with the preset
 * answer, and TearDown removes the handler. The trash tests depend on XDG_DATA_HOME and
 * CORVIMO_TEST_HOME coming from the environment.
 */
#include "foundation/APIFuns.h"
#include "foundation/FileDialogFilter.h"
#include "platform/ui/CommonDialogSeam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

using Platform::CommonDialogSeam;

namespace {

// Builds a filter in the caller's form: parts separated by NUL plus one closing NUL, so {"A",
// "*.a"} gives "A\0*.a\0".
QString nulJoined(const QStringList& parts) {
    return parts.join(QChar(0)) + QChar(0);
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The lambda captures this, so TearDown must clear it before the fixture goes; each
        // request is answered with whatever answer holds at that moment.
        CommonDialogSeam::SetHandler([this](const CommonDialogSeam::Request& request) {
            asked.append(request);
            return answer;
        });
    }
    void TearDown() override { CommonDialogSeam::SetHandler({}); }

    // Set before each call; a default-constructed answer makes every helper give its empty result.
    CommonDialogSeam::Answer answer;
    QList<CommonDialogSeam::Request> asked;
    Fundal::APIFuns api;
};

TEST(FileDialogFilterTest, CallersFiltersBecomeQtNameFilters) {
    const struct {
        QString filter;
        QStringList expected;
    } cases[] = {
        {nulJoined({"Text files (*.txt)", "*.txt", "All files", "*.*"}),
         {"Text files (*.txt)", "All files (*)"}},
        {nulJoined({"Pictures", "*.jpg; *.gif"}), {"Pictures (*.jpg *.gif)"}},
        {nulJoined({"No pattern", ""}), {}},
        {"", {}},
    };
    // Descriptions pair with patterns: "*.*" becomes "(*)", "; "-separated patterns become
    // space-separated, and an empty pattern or an empty filter gives no name filter.
    for (const auto& c : cases)
        EXPECT_EQ(Fundal::FileDialogFilter::ToNameFilters(c.filter), c.expected)
            << c.filter.toStdString();
}

TEST_F(DialogTest, OpenDialogGivesOnePathOrTheFolderAndNames) {
    QMainWindow owner;
    const QString filter = nulJoined({"Templates", "*.htm"});
    answer = {true, {"/data/t/a.htm"}, {}};
    // One chosen path comes back whole; the owner's winId is mapped back to the QMainWindow
    // itself.
    EXPECT_EQ(api.GetFilesOpenName(owner.winId(), "Open", filter, "/data", true),
              QStringList{"/data/t/a.htm"});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, CommonDialogSeam::Kind::OpenFiles);
    EXPECT_EQ(asked[0].owner, &owner);
    EXPECT_EQ(asked[0].title, "Open");
    EXPECT_EQ(asked[0].nameFilters, QStringList{"Templates (*.htm)"});
    EXPECT_EQ(asked[0].directory, "/data");

    answer = {true, {"/data/t/a.htm", "/data/t/b.htm", "/data/t/c d.htm"}, {}};
    // Several paths come back as their folder first, then bare names, with "c d.htm" kept whole;
    // an owner id of 0 gives a null owner.
    EXPECT_EQ(api.GetFilesOpenName(0, "Open", filter, "", true),
              (QStringList{"/data/t", "a.htm", "b.htm", "c d.htm"}));
    EXPECT_EQ(asked.last().owner, nullptr);

    answer = {};
    // Without the last argument the request kind is OpenFile rather than OpenFiles.
    EXPECT_TRUE(api.GetFilesOpenName(0, "Open", filter).isEmpty());
    EXPECT_EQ(asked.last().kind, CommonDialogSeam::Kind::OpenFile);
}

TEST_F(DialogTest, SaveColourAndFolderDialogsGiveTheirResultOrTheEmptyOne) {
    answer = {true, {"/data/new.htm"}, {}};
    EXPECT_EQ(
        api.GetFileSaveName(0, "Save", "new", nulJoined({"Web page", "*.htm"}), "/data", "htm"),
        "/data/new.htm");
    EXPECT_EQ(asked.last().kind, CommonDialogSeam::Kind::SaveFile);
    EXPECT_EQ(asked.last().fileName, "new");
    EXPECT_EQ(asked.last().defaultSuffix, "htm");
    answer = {true, {"/data"}, {}};
    EXPECT_EQ(api.ChooseFolder(0, "Pick the folder"), "/data");
    EXPECT_EQ(asked.last().title, "Pick the folder");
    answer = {true, {}, QColor(255, 128, 0)};
    // Blue 0x00, green 0x80 and red 0xFF pack to 0x0080FF.
    EXPECT_EQ(api.SelectColor(0), 0x0080FF); // red in the lowest byte

    answer = {};
    EXPECT_EQ(api.GetFileSaveName(0, "Save", "new", ""), "");
    EXPECT_EQ(api.ChooseFolder(0, "Pick"), "");
    // -1 marks no colour, which keeps it apart from black, 0.
    EXPECT_EQ(api.SelectColor(0), -1);
}

TEST(ClipboardTest, TextOutsideTheBasicPlaneRoundTrips) {
    const Fundal::APIFuns api;
    // Characters outside the basic plane are surrogate pairs in QString; they and the CRLF must
    // come back unchanged.
    const QString text = QString::fromUtf8("Grüße 𝄞 😀 𠀀 日本\r\nline two");
    api.SetClipboardText(text);
    EXPECT_EQ(api.GetClipboardText(), text);
    // Text after an embedded NUL is lost on the way back.
    api.SetClipboardText(QString("before") + QChar(0) + "after");
    EXPECT_EQ(api.GetClipboardText(), "before");
}

TEST(ClipboardTest, EditCommandsMatchTheirNameExactly) {
    const Fundal::APIFuns api;
    QLineEdit edit("hello world");
    edit.setSelection(0, 5);
    api.SetClipboardText("unchanged");
    // Lowercase "copy" leaves the clipboard alone while padded " Copy " copies, so surrounding
    // blanks are ignored but case is not.
    api.TxtOperate(&edit, "copy");
    EXPECT_EQ(api.GetClipboardText(), "unchanged");
    api.TxtOperate(&edit, " Copy ");
    EXPECT_EQ(api.GetClipboardText(), "hello");
    // Delete removes the selected "hello", Paste puts the clipboard's "hello" back at the cursor,
    // and Undo reverts only the paste.
    api.TxtOperate(&edit, "Delete");
    EXPECT_EQ(edit.text(), " world");
    api.TxtOperate(&edit, "Paste");
    EXPECT_EQ(edit.text(), "hello world");
    api.TxtOperate(&edit, "Undo");
    EXPECT_EQ(edit.text(), " world");
}

TEST(DropTest, FirstLocalFileOfADrop) {
    QMimeData drop;
    drop.setUrls({QUrl("https://example.org/a"), QUrl::fromLocalFile("/tmp/a b.txt"),
                  QUrl::fromLocalFile("/tmp/c.txt")});
    // The https URL is skipped; the first local file comes back as a plain path, space intact.
    EXPECT_EQ(Fundal::APIFuns().DropFiles(&drop), "/tmp/a b.txt");
    QMimeData text;
    text.setText("no files");
    EXPECT_EQ(Fundal::APIFuns().DropFiles(&text), "");
}

TEST(FileIconTest, SmallAndLargeIconsArePaintedAtTheCorner) {
    const auto painted = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    QImage small(16, 16, QImage::Format_ARGB32), large(32, 32, QImage::Format_ARGB32);
    small.fill(Qt::transparent);
    large.fill(Qt::transparent);
    // Both images start fully transparent, so any nonzero alpha proves GetFileIcon drew into them.
    Fundal::APIFuns().GetFileIcon(QStringLiteral(CORVIMO_TEST_DATA_DIR "/lang/tips.dll"), &small,
                                  &large);
    EXPECT_TRUE(painted(small));
    EXPECT_TRUE(painted(large));
}

TEST(ListColourTest, HeaderColourMovesToTheNextListAndBack) {
    const Fundal::APIFuns api;
    QTreeWidget first, second;
    // A stylesheet of the list's own, so its restoration can be checked.
    first.header()->setStyleSheet("/* own */");
    api.SetLVHeaderColor(&first, true, 0x0080FF, 0xFFFFFF);
    // 0x0080FF, red in the low byte, appears as #FF8000.
    EXPECT_TRUE(first.header()->styleSheet().contains("#FF8000"));
    api.SetLVHeaderColor(&second, true, 0, 0xFFFFFF);
    // Colouring a second list restores the first one's own stylesheet, so the header colour sits
    // on one list at a time.
    EXPECT_EQ(first.header()->styleSheet(), "/* own */");
    api.SetLVHeaderColor(nullptr, false);
    // nullptr with false restores the last coloured list, here to its empty stylesheet.
    EXPECT_EQ(second.header()->styleSheet(), "");

    api.SetTreeViewBgColor(&first, 0x0080FF);
    // The background uses the same byte order as the header colour.
    EXPECT_EQ(first.palette().color(QPalette::Base), QColor(255, 128, 0));
}

TEST(TrashTest, DeletedItemsGoToTheUsersTrashAndAreCounted) {
    const Fundal::APIFuns api;
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    // Guard so the test never empties a trash outside the test's data home.
    ASSERT_TRUE(trash.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    api.EmptyRecycleBin(0);
    EXPECT_EQ(api.QueryRecycleBin(), "0|0");

    QTemporaryDir dir(qEnvironmentVariable("CORVIMO_TEST_HOME") + "/trashXXXXXX");
    ASSERT_TRUE(dir.isValid());
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(dir.filePath("note.txt"), "ten bytes!"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder/inner"));
    ASSERT_TRUE(write(dir.filePath("folder/a"), "abc"));
    ASSERT_TRUE(write(dir.filePath("folder/inner/b"), "defg"));

    api.DelToRecycled(dir.filePath("note.txt"));
    api.DelToRecycled(dir.filePath("folder"));
    api.DelToRecycled(dir.filePath("missing"));
    EXPECT_FALSE(QFile::exists(dir.filePath("note.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("folder")));
    // The reply reads as count|bytes: note.txt gives 10 bytes and folder gives 3 + 4, so 2 items
    // and 17 bytes; the missing path adds nothing.
    EXPECT_EQ(api.QueryRecycleBin(), "2|17");
    // Each trashed item leaves one info file.
    EXPECT_EQ(QDir(trash + "/info").entryList(QDir::Files).size(), 2);

    api.EmptyRecycleBin(0);
    EXPECT_EQ(api.QueryRecycleBin(), "0|0");
    EXPECT_TRUE(QDir(trash + "/info").entryList(QDir::Files).isEmpty());
}

TEST(TrashTest, AFileStaysWhereItIsWhenNoTrashCanBeMade) {
    QTemporaryDir dir(qEnvironmentVariable("CORVIMO_TEST_HOME") + "/blockedXXXXXX");
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile victim(dir.filePath("keep.txt"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();

    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // XDG_DATA_HOME now names a plain file, so no Trash folder can be made under it; it is
    // restored right after the call.
    qputenv("XDG_DATA_HOME", blocker.fileName().toLocal8Bit());
    Fundal::APIFuns().DelToRecycled(victim.fileName());
    qputenv("XDG_DATA_HOME", dataHome);

    EXPECT_TRUE(victim.exists());
    // The file must not have landed in a "files" folder under the working directory either.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("files/keep.txt")));
}

} // namespace
