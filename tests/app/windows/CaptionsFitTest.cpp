// Every window with the system's fonts under a window manager: no caption cut, no caption
// running into the next control, buttons drawn as buttons, hints shown whole.
#include "WindowWaits.h"
#include "WindowsFixture.h"
#include "app/macros/frmPubMacro.h"
#include "app/macros/frmPubMacroDetail.h"
#include "app/recipients/frmPubPrompt.h"
#include "app/recipients/frmPubSaveRecips.h"
#include "app/recipients/frmPubSelCts.h"
#include "app/recipients/frmPubSelSheets.h"
#include "app/sending/frmPubProgress.h"
#include "app/settings/frmPubOptions.h"
#include "app/settings/frmPubProxy.h"
#include "app/settings/frmPubSMTP.h"
#include "app/settings/frmPubSender.h"
#include "app/shell/frmPubAbout.h"
#include "app/shell/frmPubMain.h"
#include "app/shell/frmPubSplash.h"
#include "app/templates/frmPubSchedule.h"
#include "app/templates/frmPubTemplates.h"
#include "app/transfer/frmPubExport.h"
#include "app/transfer/frmPubImport.h"
#include "mailcore/data/DataFolders.h"
#include "tests/app/support/ClippedCaptions.h"
#include "tests/app/support/OverlappingControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace Testing {
namespace {

using Tavrel::frmPubMain;

// Searches the whole widget tree, not only direct children, and returns the first label whose
// control key matches, or null.
QLabel* Keyed(const QWidget* window, const QString& key) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (Fundal::ControlName::Key(label) == key)
            return label;
    return nullptr;
}

// The comma-joined names make a failed comparison against "" print the captions at fault.
std::string Joined(const QStringList& list) {
    return list.join(u',').toStdString();
}

class CaptionsFit : public WindowsFixture {};

TEST_F(CaptionsFit, TheMainWindowAtTheDesignedAndALargerSize) {
    frmPubMain& main = Main();
    const auto& c = main.Controls();
    // Resizing goes through the window manager and lands later, so each size is waited for before
    // the captions are checked.
    for (const QSize size : {main.size(), QSize(1280, 1024)}) {
        SCOPED_TRACE(size.width());
        main.resize(size);
        ASSERT_TRUE(WaitUntil([&] { return main.size() == size; }));
        EXPECT_EQ(Joined(ClippedCaptions(&main)), "");
        EXPECT_EQ(Joined(Overlapping(c.fra2)), "");
        // Every control of the rows ends inside the frame.
        for (const QWidget* w : c.fra2->findChildren<QWidget*>()) {
            // Only visible direct children of the frame are held to its width; deeper controls are
            // placed inside those children.
            if (w->isVisible() && w->parentWidget() == c.fra2) {
                EXPECT_LE(w->geometry().right(), c.fra2->width()) << w->objectName().toStdString();
            }
        }
        // The greyed sender and reply boxes show the start of their text: the name.
        for (int i : {0, 1}) {
            EXPECT_TRUE(c.cbb[i]->currentText().startsWith("Annabel Example"));
            // A cursor position of 0 keeps the start of each greyed box's text in view.
            EXPECT_EQ(c.cbb[i]->lineEdit()->cursorPosition(), 0);
        }
    }
}

TEST_F(CaptionsFit, TheColourPaletteNamesEveryColourWhole) {
    frmPubMain& main = Main();
    const auto& c = main.Controls();
    // The option is clicked 6 pixels from its left edge, halfway down, and the first frame must
    // appear before the button that opens the palette is clicked.
    QTest::mouseClick(c.opt[8], Qt::LeftButton, {}, QPoint(6, c.opt[8]->height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return c.fra[3]->isVisible(); }));
    QTest::mouseClick(c.sbt[9], Qt::LeftButton, {}, c.sbt[9]->rect().center());
    ASSERT_TRUE(WaitUntil([&] { return c.fra[4]->isVisible(); }));
    EXPECT_EQ(Joined(ClippedCaptions(c.fra[4])), "");
    // The sixteen labels from 16 to 31 must each end inside the palette frame's contents.
    for (int i = 16; i < 32; ++i)
        EXPECT_LE(c.lbl[i]->geometry().right(), c.fra[4]->contentsRect().right())
            << c.lbl[i]->text().toStdString();
}

// Shows a window, checks it, and hovers each of its buttons over the hint label when it has one.
// A picture of the window, when CORVIMO_SCREENSHOTS names a folder to look at them in.
void Shoot(QWidget& window, const QString& size) {
    const QString folder = qEnvironmentVariable("CORVIMO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // The condition is never true, so this waits the whole 300 ms.
    WaitUntil([] { return false; }, 300); // lets the window paint its last change
    // Counts shots per name across all tests: the first picture of a name gets no suffix and the
    // second gets "-1", so no picture overwrites another.
    static QMap<QString, int> taken;
    const QString name = window.objectName() + u'-' + size;
    const int number = taken[name]++;
    EXPECT_TRUE(window.grab().save(QDir(folder).filePath(
        name + (number ? QStringLiteral("-%1").arg(number) : QString()) + QStringLiteral(".png"))));
}

// The designed size, and the smallest the window lets the user make it.
void CheckSizes(QWidget& window) {
    EXPECT_EQ(Joined(ClippedCaptions(&window)), "");
    Shoot(window, QStringLiteral("designed"));
    const QSize designed = window.size();
    // The size a user can shrink to is the larger of the set minimum and the layout's hint in each
    // direction; if neither direction is below the designed size, there is nothing smaller to
    // check.
    const QSize smallest = window.minimumSize().expandedTo(window.minimumSizeHint());
    if (smallest.width() >= designed.width() && smallest.height() >= designed.height())
        return;
    window.resize(smallest);
    // The window may refuse to go below its own minimum, so the wait is for the smallest size
    // clamped by it.
    ASSERT_TRUE(
        WaitUntil([&] { return window.size() == smallest.expandedTo(window.minimumSize()); }));
    EXPECT_EQ(Joined(ClippedCaptions(&window)), "") << "at the minimum size";
    Shoot(window, QStringLiteral("minimum"));
    // The window is restored to its designed size for the checks that follow, but the restore
    // itself is not asserted.
    window.resize(designed);
    WaitUntil([&] { return window.size() == designed; });
}

void CheckWindow(QWidget& window, QLabel* hint = nullptr) {
    SCOPED_TRACE(window.objectName().toStdString());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CheckSizes(window);
    // Each visible push button must be drawn raised, not flat; when a hint label is given,
    // hovering a button that has a tooltip must show that tooltip in the label, and the captions
    // are checked again while it is shown.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        EXPECT_FALSE(button->isFlat()) << button->objectName().toStdString();
        if (!hint || button->toolTip().trimmed().isEmpty())
            continue;
        QTest::mouseMove(button);
        if (WaitUntil([&] { return hint->text().contains(button->toolTip().trimmed()); }))
            EXPECT_EQ(Joined(ClippedCaptions(&window)), "") << button->toolTip().toStdString();
        else
            ADD_FAILURE() << "no hint for " << button->objectName().toStdString();
    }
}

TEST_F(CaptionsFit, OptionsOnEveryTabWithEveryHint) {
    frmPubMain& main = Main();
    Tavrel::frmPubOptions options(main, &main);
    CheckWindow(options);
    QTabBar* tabs = options.sst()->tabBar();
    // Each tab is opened with a real click on the tab bar and then checked with label lbl(14) as
    // the hint shown for the buttons.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tab);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        ASSERT_EQ(options.sst()->currentIndex(), tab);
        CheckWindow(options, Keyed(&options, QStringLiteral("lbl(14)")));
    }
    // Lists 0, 2 and 3 each get the detail dialog that edits their entries, built on that list.
    for (int list : {0, 2, 3}) {
        std::unique_ptr<QDialog> detail;
        if (list == 3)
            detail = std::make_unique<Tavrel::frmPubSMTP>(options.lsv(list), &options);
        else if (list == 2)
            detail = std::make_unique<Tavrel::frmPubProxy>(options.lsv(list), &options);
        else
            detail = std::make_unique<Tavrel::frmPubSender>(options.lsv(list), &options);
        CheckWindow(*detail);
    }
}

TEST_F(CaptionsFit, EveryOtherWindow) {
    frmPubMain& main = Main();
    const auto& paths = Mailcore::DataFolders::Paths();
    Tavrel::frmPubSelCts select(main);
    CheckWindow(select, select.sttPrompt());

    // Each window is built on demand, so the one just checked is destroyed before the next is
    // made.
    const std::function<std::unique_ptr<QWidget>()> makers[] = {
        [&] { return std::make_unique<Tavrel::frmPubSaveRecips>(main); },
        [&] {
            return std::make_unique<Tavrel::frmPubSelSheets>(&main,
                                                             QStringList{"Sheet1", "Suppliers"});
        },
        [&] { return std::make_unique<Tavrel::frmPubPrompt>(main, paths.psPromptsFile); },
        [&] {
            return std::make_unique<Tavrel::frmPubSchedule>(main, paths.psTemplatesPath,
                                                            paths.psTemplatesFile, [] {});
        },
        [&] {
            return std::make_unique<Tavrel::frmPubTemplates>(
                main, paths.psTemplatesPath, paths.psTemplatesFile, paths.QueuesFile);
        },
        [&] { return std::make_unique<Tavrel::frmPubExport>(paths, &main); },
        [&] { return std::make_unique<Tavrel::frmPubImport>(paths, &main); },
        [&] {
            return std::make_unique<Tavrel::frmPubAbout>(
                QStringLiteral(CORVIMO_LANG_DIR) + "/tips.dll", &main);
        },
        [&] { return std::make_unique<Tavrel::frmPubProgress>(&main); },
        [&] { return std::make_unique<Tavrel::frmPubSplash>([] {}); },
    };
    for (const auto& make : makers) {
        const auto window = make();
        CheckWindow(*window);
    }
    // The macro detail window is built on the macros window, so that window must stay alive while
    // its detail is checked.
    Tavrel::frmPubMacro macros(&main, paths.psMacrosFile);
    CheckWindow(macros);
    Tavrel::frmPubMacroDetail detail(macros);
    CheckWindow(detail);
}

} // namespace
} // namespace Testing
