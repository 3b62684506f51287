// The scheduler links Fundal but runs without a QApplication: every window member must then
// give its empty result at once, never block on a dialog and never crash.
#include "foundation/APIFuns.h"
#include "foundation/GenFuns.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

using Fundal::APIFuns;

TEST(WindowMembersWithoutDisplay, GiveTheirEmptyResults) {
    ASSERT_EQ(QCoreApplication::instance()->metaObject()->className(),
              QByteArray("QCoreApplication"));
    const APIFuns api;
    const QString filter =
        QStringLiteral("All files") + QChar(0) + QStringLiteral("*.*") + QChar(0);
    EXPECT_EQ(api.GetWindowsVersion(), 6);
    EXPECT_TRUE(api.GetFilesOpenName(0, "Open", filter, "/tmp", true).isEmpty());
    EXPECT_EQ(api.GetFileSaveName(0, "Save", "a.htm", filter), QString());
    EXPECT_EQ(api.SelectColor(0), -1);
    EXPECT_EQ(api.ChooseFolder(0, "Pick"), QString());
    EXPECT_EQ(api.GetMenuHandle(1), nullptr);
    EXPECT_EQ(api.GetSubMenuHandle(nullptr, 0), nullptr);
    EXPECT_EQ(api.FindWindowTitle("Corvimo"), 0u);
    api.SetClipboardText("text");
    EXPECT_EQ(api.GetClipboardText(), QString());
    api.SetRadioMenu(nullptr, 0);
    api.AcceptDragFiles(nullptr, 1);
    api.TxtOperate(nullptr, "Copy");
    api.SetTreeViewBgColor(nullptr, 0);
    api.SetLVHeaderColor(nullptr, true, 0, 0);
    Fundal::GenFuns().SetTip(nullptr);
    Fundal::GenFuns().SetMenuCaption(nullptr);

    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::transparent);
    api.GetFileIcon(QStringLiteral(CORVIMO_TEST_DATA_DIR "/profile.ini"), &small, nullptr);
    EXPECT_EQ(small.pixel(8, 8), 0u);

    // What the scheduler does need still works.
    EXPECT_TRUE(Fundal::GenFuns().GetCharsetList().contains("utf-8 | Unicode (UTF-8)"));
}
