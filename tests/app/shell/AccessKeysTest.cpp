#include "tests/app/support/AccessKeys.h"
#include "CommandFixture.h"
#include "app/shell/MainMenus.h"
#include "app/shell/TrayMenu.h"
#include "mailcore/data/Tips.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace Testing {
namespace {

// The program's own menu captions and menu help beside the key tips.
class AccessKeysTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        for (const char* name : {"menus.dll", "menutips.dll"}) {
            const QString copy = Mailcore::Tips::Folder() + u'/' + QLatin1String(name);
            QFile::remove(copy);
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(CORVIMO_BIN_DIR "/") + QLatin1String(name), copy));
        }
        Main().Form_Load();
    }
};

TEST_F(AccessKeysTest, EveryMenuItemAndControlHasAKeyOfItsOwn) {
    // The signature, macro and encoding menus list names the user chose.
    const QStringList fillers{"menis", "menim", "menoe"};
    QStringList problems;
    for (QAction* menu : Main().menuBar()->actions())
        problems << MenuKeyProblems(menu->menu(), fillers);
    problems << MenuKeyProblems(Main().TrayMenuHolder().ment());
    problems << WindowClashes(&Main());
    EXPECT_EQ(problems.join(u'\n').toStdString(), "");
}

// Alt and the menu's letter open it; the item's letter runs the item at once.
TEST_F(AccessKeysTest, AltAndTheLettersRunTheItem) {
    Main().show();
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    const struct {
        Qt::Key menu, item;
        const char* shown;
    } cases[] = {{Qt::Key_F, Qt::Key_R, "Export 0"},
                 {Qt::Key_F, Qt::Key_I, "Import 0"},
                 {Qt::Key_T, Qt::Key_T, "Templates 0"},
                 {Qt::Key_T, Qt::Key_M, "Macros 0"},
                 {Qt::Key_T, Qt::Key_O, "Options 0"}};
    // X in the File menu is Exit itself, which the test cannot run.
    QMenu* file = Main().Menus().Menu(QStringLiteral("menf"));
    QStringList onX;
    for (QAction* item : file->actions())
        if (AccessKey(item->text()) == u"X")
            onX << item->objectName();
    EXPECT_EQ(onX, QStringList{"menfx"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        shown.clear();
        QTest::keyClick(&Main(), c.menu, Qt::AltModifier);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, c.item);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(shown, QStringList{QLatin1String(c.shown)});
    }
}

// Every item has its help, also the captions the program sets itself; after F6 the View item
// still has one.
TEST_F(AccessKeysTest, EveryMenuItemHasItsHelp) {
    const QStringList fillers{"menis", "menim", "menoe"};
    QStringList missing;
    const auto walk = [&](const auto& self, QMenu* menu) -> void {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            if (item->menu()) {
                if (!fillers.contains(item->menu()->objectName()))
                    self(self, item->menu());
                continue;
            }
            SCOPED_TRACE(item->text().toStdString());
            Q_EMIT menu->hovered(item);
            if (PanelText().trimmed().isEmpty())
                missing << item->text();
        }
    };
    for (QAction* menu : Main().menuBar()->actions())
        walk(walk, menu->menu());
    Main().show();
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    QMenu* view = Main().Menus().Menu(QStringLiteral("menv"));
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(&Main(), Qt::Key_F6);
        Q_EMIT view->hovered(Item("menve"));
        if (PanelText().trimmed().isEmpty())
            missing << Item("menve")->text();
    }
    EXPECT_EQ(missing.join(u'\n').toStdString(), "");
}

} // namespace
} // namespace Testing
