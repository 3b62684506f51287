#include "FixtureMainWindow.h"

#include "foundation/APIFuns.h"
#include "foundation/GenFuns.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>

namespace {

const QString kMenus = QStringLiteral(CORVIMO_TEST_DATA_DIR "/lang/menus.dll");
const QString kTips = QStringLiteral(CORVIMO_TEST_DATA_DIR "/lang/tips.dll");

template <typename T> T* control(QWidget* window, const char* name, int index) {
    for (T* candidate : window->findChildren<T*>(name))
        if (candidate->property("index").toInt() == index)
            return candidate;
    return nullptr;
}

TEST(LanguageFilesTest, MenuCaptionsComeFromTheFileByNameAndArrayIndex) {
    auto window = MakeFixtureMainWindow();
    Fundal::GenFuns().SetMenuCaption(window.get(), kMenus);

    EXPECT_EQ(window->findChild<QAction*>("menfs")->text(), "S&end Now"); // key case ignored
    EXPECT_EQ(window->findChild<QMenu*>("menoe")->title(), "&Encoding");
    EXPECT_EQ(control<QAction>(window.get(), "menoesa", 1)->text(), "UTF-8 (from file)");
    EXPECT_EQ(control<QAction>(window.get(), "menoesa", 3)->text(), "JIS (from file)");
    // An empty value and a missing key keep the caption; other windows' sections are not read.
    EXPECT_EQ(window->findChild<QAction*>("menfb")->text(), "One By One");
    EXPECT_EQ(control<QAction>(window.get(), "menoesa", 2)->text(), "Western European (ISO)");
    EXPECT_EQ(window->findChild<QAction*>("menfn")->text(), "New");
}

TEST(LanguageFilesTest, TipsReachControlsToolbarButtonsAndPanels) {
    auto window = MakeFixtureMainWindow();
    Fundal::GenFuns().SetTip(window.get(), kTips);

    EXPECT_EQ(control<QWidget>(window.get(), "txt", 0)->toolTip(),
              "Recipients, separated by commas");
    // An empty value and a missing key both clear the tip.
    EXPECT_EQ(control<QWidget>(window.get(), "txt", 1)->toolTip(), "");
    EXPECT_EQ(control<QWidget>(window.get(), "cbb", 0)->toolTip(), "");

    auto* toolBar = window->findChild<QToolBar*>("tlb");
    EXPECT_EQ(toolBar->toolTip(), "The toolbar");
    const QList<QAction*> buttons = toolBar->actions();
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_EQ(buttons[0]->toolTip(), "New message");
    EXPECT_EQ(buttons[3]->toolTip(), "Send the message"); // the separator is button 3

    const QList<QLabel*> panels = window->statusBar()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0]->toolTip(), "Status");
    EXPECT_EQ(panels[1]->toolTip(), "About");

    // Menu items have no tips of their own and keep theirs.
    window->findChild<QAction*>("menfs")->setToolTip("menu tip");
    Fundal::GenFuns().SetTip(window.get(), kTips);
    EXPECT_EQ(window->findChild<QAction*>("menfs")->toolTip(), "menu tip");
}

TEST(LanguageFilesTest, AFileThatDoesNotExistMeansTheOneBesideThePrograms) {
    const QString besidePrograms = QStringLiteral(CORVIMO_BIN_DIR "/tips.dll");
    const QString expected =
        Fundal::APIFuns().ReadIni(besidePrograms, "frmPubMain", "tlb.Buttons(1)");
    ASSERT_FALSE(expected.isEmpty()) << "the program's tips.dll lies beside the library";

    auto window = MakeFixtureMainWindow();
    Fundal::GenFuns().SetTip(window.get(), "/no/such/tips.dll");
    EXPECT_EQ(window->findChild<QToolBar*>("tlb")->actions().first()->toolTip(), expected);

    auto bare = MakeFixtureMainWindow();
    Fundal::GenFuns().SetMenuCaption(bare.get(), "");
    EXPECT_EQ(bare->findChild<QAction*>("menfs")->text(),
              Fundal::APIFuns().ReadIni(CORVIMO_BIN_DIR "/menus.dll", "frmPubMain", "menfs"));
}

// The program's own language files name each key once in a section (keys match without
// regard to case): a second line of a key would give one of the two texts to both uses.
TEST(LanguageFilesTest, TheProgramsFilesNameEachKeyOnceInASection) {
    for (const char* name : {"tips.dll", "menus.dll", "menutips.dll"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(CORVIMO_BIN_DIR "/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString section;
        QSet<QString> seen;
        for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[')) {
                section = line;
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            if (line.isEmpty() || line.startsWith(u';') || equals < 0)
                continue;
            const QString key = section + line.left(equals).trimmed().toLower();
            EXPECT_FALSE(seen.contains(key)) << key.toStdString();
            seen.insert(key);
        }
    }
}

// Set CORVIMO_FIXTURE_SHOT to a file name to look at the window with the program's own
// language files (run under a display, e.g. xvfb-run).
TEST(LanguageFilesTest, ScreenshotOfTheFixtureWindow) {
    const QString shot = qEnvironmentVariable("CORVIMO_FIXTURE_SHOT");
    if (shot.isEmpty())
        GTEST_SKIP() << "CORVIMO_FIXTURE_SHOT not set";
    auto window = MakeFixtureMainWindow();
    Fundal::GenFuns().SetMenuCaption(window.get());
    Fundal::GenFuns().SetTip(window.get());
    window->show();
    // The Encoding menu open beside the window, its second character set marked.
    const Fundal::APIFuns api;
    QMenu* encoding =
        api.GetSubMenuHandle(api.GetSubMenuHandle(api.GetMenuHandle(window->winId()), 4), 7);
    api.SetRadioMenu(encoding, 1);
    encoding->popup(window->geometry().topLeft() + QPoint(300, 40));
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(window->screen()->grabWindow(0).save(shot));
}

} // namespace
