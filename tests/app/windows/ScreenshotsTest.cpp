// Pictures of the windows to look at: set CORVIMO_SCREENSHOTS to a folder.
#include "WindowWaits.h"
#include "WindowsFixture.h"
#include "app/recipients/frmPubSelCts.h"
#include "app/settings/frmPubOptions.h"
#include "app/shell/frmPubMain.h"
#include "app/templates/frmPubSchedule.h"
#include "mailcore/data/DataFolders.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace Testing {
namespace {

class Screenshots : public WindowsFixture {
protected:
    // Shows the window, waits until it is exposed, then pumps events for a fixed 400 ms with a
    // condition that never holds before grabbing it into folder_/name.png; EXPECT lets the later
    // shots run when one save fails.
    void Shoot(QWidget& window, const QString& name) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Lets the window paint what its last change asked for.
        WaitUntil([] { return false; }, 400);
        EXPECT_TRUE(window.grab().save(QDir(folder_).filePath(name + ".png")));
    }
    QString folder_ = qEnvironmentVariable("CORVIMO_SCREENSHOTS");
};

TEST_F(Screenshots, TheWindowsToLookAt) {
    // Without a folder there is nowhere to save, so the test is skipped instead of failing.
    if (folder_.isEmpty())
        GTEST_SKIP() << "CORVIMO_SCREENSHOTS not set";
    Tavrel::frmPubMain& main = Main();
    Shoot(main, "main-designed");
    main.resize(1280, 1024);
    // Waits, since the window manager may apply the resize only after some delay.
    ASSERT_TRUE(WaitUntil([&] { return main.size() == QSize(1280, 1024); }));
    Shoot(main, "main-1280x1024");

    const auto& c = main.Controls();
    // Clicks near the left edge of opt[8] and then on sbt[9]'s centre, waiting each time until
    // fra[3] and then fra[4] are visible, before the palette picture.
    QTest::mouseClick(c.opt[8], Qt::LeftButton, {}, QPoint(6, c.opt[8]->height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return c.fra[3]->isVisible(); }));
    QTest::mouseClick(c.sbt[9], Qt::LeftButton, {}, c.sbt[9]->rect().center());
    ASSERT_TRUE(WaitUntil([&] { return c.fra[4]->isVisible(); }));
    Shoot(main, "main-palette");

    Tavrel::frmPubOptions options(main, &main);
    // One picture per tab, named by index: options-tab0.png, options-tab1.png and so on.
    for (int tab = 0; tab < options.sst()->count(); ++tab) {
        options.sst()->setCurrentIndex(tab);
        Shoot(options, QStringLiteral("options-tab%1").arg(tab));
    }
    options.hide();

    Tavrel::frmPubSelCts select(main);
    Shoot(select, "select-recipients");
    select.hide();

    const auto& paths = Mailcore::DataFolders::Paths();
    // The callback is an empty lambda, so nothing happens when it is called.
    Tavrel::frmPubSchedule schedule(main, paths.psTemplatesPath, paths.psTemplatesFile, [] {});
    Shoot(schedule, "schedule-editor");
}

} // namespace
} // namespace Testing
