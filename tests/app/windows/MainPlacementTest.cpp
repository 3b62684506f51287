// The main window's saved place and size under a window manager: laid out for the size it comes
// back at, and back at the same place and size start after start.
#include "WindowWaits.h"
#include "WindowsFixture.h"
#include "app/shell/StartUp.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "platform/ini/IniFile.h"
#include "platform/process/FolderInstanceLock.h"
#include "platform/process/InstanceLock.h"
#include "tests/app/support/ClippedCaptions.h"
#include "tests/app/support/OverlappingControls.h"
#include "tests/support/PollWait.h"
#include "tests/support/UnusableLocks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include "unitext/UniText.h"

#include <csignal>
#include <functional>
#include <unistd.h>
#include <vector>

namespace Testing {
namespace {

using Position = std::array<QString, 4>;
// A normal window of 800 by 550 pixels at 100, 80: not the designed size.
const Position Saved{"1500", "1200", "12000", "8250"};
constexpr const char* PositionKeys[] = {"Left", "Top", "Width", "Height"};

void WritePosition(const QString& options, const Position& position) {
    for (int i = 0; i < 4; ++i)
        Platform::IniFile::Write(options, "Position", PositionKeys[i], position[i]);
}

// "Left,Top,Width,Height" as saved.
std::string ReadPosition(const QString& options) {
    QStringList position;
    for (const char* key : PositionKeys)
        position << Platform::IniFile::Read(options, "Position", key);
    return position.join(u',').toStdString();
}

class MainPlacement : public WindowsFixture {};

TEST_F(MainPlacement, TheLayoutFollowsTheSizeAStartRestores) {
    WriteOption("Other", "Startup", "Last");
    WritePosition(Mailcore::DataFolders::Paths().psOptionsFile, Saved);
    Platform::InstanceLock instance(folder.filePath("lock"));
    Tavrel::StartUp startUp({}, folder.filePath("bin"), instance, nullptr, {});
    ASSERT_EQ(startUp.Form_Initialize(), Tavrel::StartUp::Result::Run);
    startUp.ShowSplash();
    startUp.tim_Timer();
    Tavrel::frmPubMain& main = *startUp.Main();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(WaitUntil([&] { return main.geometry() == QRect(100, 80, 800, 550); }))
        << main.geometry().x() << ',' << main.geometry().y() << ' ' << main.width() << 'x'
        << main.height();

    const auto& c = main.Controls();
    const QWidget* client = main.centralWidget();
    QToolBar* bar = main.ToolBar().Bar();
    EXPECT_EQ(bar->width(), client->width());
    // The toolbar's buttons that do not fit are behind its extension button.
    auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(c.fra2->geometry().right(), client->width() - 1 - 6);
    EXPECT_LE(c.fra2->geometry().bottom(), client->height());
    for (const QWidget* box : {static_cast<QWidget*>(c.txt[0]), static_cast<QWidget*>(c.cbb[2]),
                               static_cast<QWidget*>(c.utbContent)})
        EXPECT_LT(box->geometry().right(), c.fra2->width()) << box->objectName().toStdString();
    EXPECT_LT(c.utbContent->geometry().bottom(), c.fra2->height());
}

// The first start on a small screen, in a copy of this program of its own at a scale factor of 2
// on a screen of 1280 by 800 pixels: the room of 640 by 400, narrower than the header row and
// too short for the designed rows and a body.
class SmallScreen : public WindowsFixture {};

using Named = std::vector<std::pair<const char*, QWidget*>>;

QRect InFrame(const Tavrel::MainControls& c, const QWidget* control) {
    return {control->mapTo(c.fra2, QPoint()), control->size()};
}

// Each control shown, wholly inside its group and the message frame, and clear of the others.
void ExpectWhole(const Tavrel::MainControls& c, const Named& named) {
    const QRect inside = c.fra2->contentsRect();
    for (const auto& [name, control] : named) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(control->isVisible());
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()));
        const QRect r = InFrame(c, control);
        EXPECT_TRUE(inside.contains(r))
            << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
        for (const auto& [other, neighbour] : named)
            if (neighbour != control && control->parentWidget() != neighbour) {
                EXPECT_FALSE(r.intersects(InFrame(c, neighbour))) << other;
            }
    }
}

// Every label of the frame starts within the body's column, not left of it.
void ExpectLabelsInBodyColumn(const Tavrel::MainControls& c, const QWidget* body) {
    const int left = InFrame(c, body).left();
    for (const QLabel* label : c.fra2->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->isVisible()) {
            EXPECT_GE(label->x(), left) << label->text().toStdString();
        }
}

// The pixels of the formatting bar that none of its controls covers, as the screen has them:
// how many differ from the window's background.
int BarPixelsNotBackground(const Tavrel::MainControls& c) {
    const QImage shown = c.fra2->grab().toImage();
    const QColor background = c.fra[3]->palette().color(QPalette::Window);
    const QRect bar = InFrame(c, c.fra[3]) & c.fra2->rect();
    int differing = 0;
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x) {
            const QPoint inBar = c.fra[3]->mapFrom(c.fra2, QPoint(x, y));
            const QWidget* at = c.fra[3]->childAt(inBar);
            if (!at && shown.pixelColor(x * shown.width() / c.fra2->width(),
                                        y * shown.height() / c.fra2->height()) != background)
                ++differing;
        }
    return differing;
}

TEST_F(SmallScreen, AtScaleFactorTwoTheFirstWindowShowsEveryControlWhole) {
    if (qEnvironmentVariableIsSet("CORVIMO_SMALL_SCREEN")) {
        // The copy itself: the real start-up and window, no saved place or start-up option.
        Platform::InstanceLock instance(folder.filePath("lock"));
        Tavrel::StartUp startUp({}, folder.filePath("bin"), instance, nullptr, {});
        ASSERT_EQ(startUp.Form_Initialize(), Tavrel::StartUp::Result::Run);
        startUp.ShowSplash();
        startUp.tim_Timer();
        Tavrel::frmPubMain& main = *startUp.Main();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        const QRect room = main.screen()->availableGeometry();
        ASSERT_EQ(room.width(), 640);
        const auto& c = main.Controls();
        // Fitted by the window manager, frame and all (its margins of odd device pixels round
        // up to one logical pixel more), and laid out for that size.
        const auto fitted = [&] {
            return room.adjusted(0, 0, 1, 1).contains(main.frameGeometry()) &&
                   main.frameGeometry() != main.geometry() &&
                   c.fra2->width() == main.centralWidget()->width() - 12;
        };
        ASSERT_TRUE(WaitUntil(fitted))
            << main.frameGeometry().width() << 'x' << main.frameGeometry().height();

        const std::pair<const char*, QWidget*> rows[] = {{"Account label", c.lbl[32]},
                                                         {"account", c.cbb[6]},
                                                         {"account button", c.sbtMain[0]},
                                                         {"Sender label", c.lbl[90]},
                                                         {"sender Actual", c.opt[0]},
                                                         {"sender Custom", c.opt[1]},
                                                         {"sender", c.cbb[0]},
                                                         {"sender button", c.sbtMain[1]},
                                                         {"Reply Receiver label", c.lbl[98]},
                                                         {"reply Actual", c.opt[2]},
                                                         {"reply Custom", c.opt[3]},
                                                         {"reply receiver", c.cbb[1]},
                                                         {"reply button", c.sbtMain[2]},
                                                         {"To", c.txt[0]},
                                                         {"CC", c.txt[1]},
                                                         {"BCC", c.txt[2]},
                                                         {"Subject", c.utbSubject},
                                                         {"Attachments label", c.lbl[96]},
                                                         {"attachments", c.lsv0},
                                                         {"remove all attachments", c.sbt[4]},
                                                         {"Date label", c.lbl[93]},
                                                         {"Email Type label", c.lbl[89]},
                                                         {"Plain Text", c.opt[9]},
                                                         {"Rich Text", c.opt[8]},
                                                         {"Encoding label", c.lbl[88]},
                                                         {"encoding", c.cbb[2]}};
        Named named(std::begin(rows), std::end(rows));
        ExpectWhole(c, named);
        // The boxes show their text, not only their arrows.
        for (const QWidget* box : {c.cbb[6], c.cbb[0], c.cbb[1]})
            EXPECT_GE(box->width(), 80);
        EXPECT_GE(c.cbb[2]->width(), 120);
        EXPECT_EQ(Overlapping(c.fra2).join(u',').toStdString(), "");
        EXPECT_EQ(ClippedCaptions(&main).join(u',').toStdString(), "");
        // The plain body below the rows, several lines high and whole.
        const int line = c.utbContent->fontMetrics().lineSpacing();
        ExpectWhole(c, {{"plain body", static_cast<QWidget*>(c.utbContent)}});
        EXPECT_GT(c.utbContent->geometry().top(), c.cbb[2]->geometry().bottom());
        EXPECT_GE(c.utbContent->height(), 4 * line);
        ExpectLabelsInBodyColumn(c, c.utbContent);

        // Rich Text, chosen with the mouse: the real editor and its formatting bar below the
        // rows, inside the frame, without a key more.
        QTest::mouseClick(c.opt[8], Qt::LeftButton, {}, QPoint(6, c.opt[8]->height() / 2));
        ASSERT_TRUE(
            WaitUntil([&] { return c.sst->isVisible() && c.fra[3]->isVisible() && fitted(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        named.emplace_back("font", c.cbb[4]);
        named.emplace_back("font size", c.cbb[5]);
        ExpectWhole(c, named);
        const QRect bar = InFrame(c, c.fra[3]);
        for (const auto& [name, control] : named)
            if (control->parentWidget() != c.fra[3]) {
                EXPECT_FALSE(bar.intersects(InFrame(c, control))) << "the bar covers " << name;
            }
        const QRect inside = c.fra2->contentsRect();
        const QRect rich = InFrame(c, c.sst);
        EXPECT_TRUE(inside.contains(rich))
            << rich.x() << ',' << rich.y() << ' ' << rich.width() << 'x' << rich.height();
        EXPECT_GE(bar.top(), inside.top());
        EXPECT_LE(bar.bottom(), inside.bottom());
        EXPECT_GT(rich.top(), c.cbb[2]->geometry().bottom());
        const QRect editor = InFrame(c, c.dhe);
        EXPECT_TRUE(rich.contains(editor));
        EXPECT_GT(editor.top(), bar.bottom()) << "the bar covers the editor";
        EXPECT_GE(c.dhe->height(), 2 * line);
        ExpectLabelsInBodyColumn(c, c.sst);
        // Every control of the bar whole, on as many lines as the frame's width needs, and its
        // last button is what a click at its centre reaches.
        const Named buttons = {
            {"sbt(6)", c.sbt[6]},   {"sbt(7)", c.sbt[7]},   {"sbt(8)", c.sbt[8]},
            {"sbt(9)", c.sbt[9]},   {"sbt(10)", c.sbt[10]}, {"sbt(14)", c.sbt[14]},
            {"sbt(15)", c.sbt[15]}, {"sbt(16)", c.sbt[16]}, {"sbt(17)", c.sbt[17]},
            {"sbt(18)", c.sbt[18]}, {"sbt(19)", c.sbt[19]}, {"sbt(20)", c.sbt[20]},
            {"sbt(22)", c.sbt[22]}, {"sbt(23)", c.sbt[23]}, {"sbt(24)", c.sbt[24]}};
        Named barControls = {{"font", c.cbb[4]}, {"font size", c.cbb[5]}};
        barControls.insert(barControls.end(), buttons.begin(), buttons.end());
        ExpectWhole(c, barControls);
        QPushButton* last = c.sbt[24];
        const QPoint centre = last->mapToGlobal(last->rect().center());
        EXPECT_EQ(QApplication::widgetAt(centre), last);

        // Expanded by F6: the body over the rows, which neither its bar nor a label shows
        // through or beside it.
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        // F6 through the X server, to the window's focus as a user's key goes (the editor's).
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "F6"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return main.Expanded() && c.sst->y() <= c.cbb[6]->y(); }));
        ExpectLabelsInBodyColumn(c, c.sst);
        EXPECT_EQ(BarPixelsNotBackground(c), 0);
        return;
    }
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVIMO_SMALL_SCREEN", "1");
    env.insert("CORVIMO_TEST_SCREEN", "1280x800");
    env.insert("QT_SCALE_FACTOR", "2");
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own: a copy that never ends is ended with all it started (its X server,
    // window manager and editor processes), by the group's id.
    copy.setChildProcessModifier([] { ::setpgid(0, 0); });
    copy.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=SmallScreen.AtScaleFactorTwoTheFirstWindowShowsEveryControlWhole"});
    ASSERT_TRUE(copy.waitForStarted());
    const qint64 group = copy.processId();
    const bool ended = copy.waitForFinished(Testing::BusyMachineMs);
    if (!ended) {
        ::kill(-pid_t(group), SIGKILL);
        copy.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the copy did not end in time";
    const QByteArray output = copy.readAll();
    EXPECT_EQ(copy.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The real program on the test's display, from a program folder of its own.
class ProgramRestarts : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(Bin());
        QFile::copy(QStringLiteral(CORVIMO_TAVREL), Bin() + "/tavrel");
        QFile::copy(QStringLiteral(CORVIMO_STANDIN), Bin() + "/tavrels");
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        for (const QString& name : built.entryList({"*.so*", "*.dll"}, QDir::Files))
            QFile::link(built.filePath(name), Bin() + "/" + name);
        for (const char* sub : {"config", "run"})
            QDir().mkpath(root.filePath(sub));
        QFile::setPermissions(root.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(Data());
        const QByteArray account = "smtp.example.com\t25\t\tN\t\t\tMe\tme@example.com";
        QFile accounts(Data() + "/smtp.dll");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(account + "\r\n");
        QFile options(Options());
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[Proxy Server]\r\nUse=False\r\n[Other]\r\nStartup=Last\r\n"
                      "[SMTP Account]\r\nDefault=" +
                      account + "\r\n");
    }

    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
        for (qint64 pid : Launched())
            ::kill(pid_t(pid), SIGKILL);
    }

    QString Bin() const { return root.filePath("bin"); }
    QString Data() const { return root.filePath("data/Zelo/Korb/data"); }
    QString Options() const { return Data() + "/options.dll"; }

    QList<qint64> Launched() const {
        QFile log(root.filePath("standin.log"));
        QList<qint64> pids;
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    pids << line.split('\t').value(0).toLongLong();
        return pids;
    }

public:
    static QByteArray Run(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(Testing::BusyMachineMs)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return process.readAllStandardOutput().trimmed();
    }

    // The program's windows the display shows.
    static QList<QByteArray> Windows() {
        const QByteArray found = Run("xdotool", {"search", "--onlyvisible", "--class", "tavrel"});
        return found.isEmpty() ? QList<QByteArray>() : found.split('\n');
    }

    // How many windows the display shows whose name (or class) matches.
    static int Count(const QString& pattern, const QString& by = "--name") {
        const QByteArray found = Run("xdotool", {"search", "--onlyvisible", by, pattern});
        return found.isEmpty() ? 0 : int(found.split('\n').size());
    }

protected:
    // The main window's id once the window manager shows it; empty when it never does.
    static QByteArray MainWindowId() {
        QByteArray window;
        WaitUntil(
            [&] {
                window =
                    Run("xdotool", {"search", "--onlyvisible", "--name", "Corvimo - New Message"})
                        .split('\n')
                        .value(0);
                return !window.isEmpty();
            },
            60000);
        return window;
    }

    // "x,y widthxheight" of a window's client area on the screen, as the X server has it.
    static QByteArray Geometry(const QByteArray& window) {
        QByteArray x, y, width, height;
        if (window.isEmpty())
            return {};
        for (const QByteArray& line : Run("xwininfo", {"-id", window}).split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(':');
            const QByteArray key = parts.value(0);
            const QByteArray value = parts.value(1).trimmed();
            if (key == "Absolute upper-left X")
                x = value;
            else if (key == "Absolute upper-left Y")
                y = value;
            else if (key == "Width")
                width = value;
            else if (key == "Height")
                height = value;
        }
        if (height.isEmpty())
            return {};
        return x + ',' + y + ' ' + width + 'x' + height;
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        env.insert("CORVIMO_STANDIN_LOG", root.filePath("standin.log"));
        return env;
    }

    void Start() {
        program_.setProcessEnvironment(Environment());
        program_.start(Bin() + "/tavrel", {});
        program_.waitForStarted();
    }

    // Starts the program and gives the geometry its window settles at. The position timer runs
    // every 50 ms here instead of every 6 seconds: a window settled over reads 200 ms apart has
    // been through its runs, as a user's session is.
    QByteArray StartAndMeasure() {
        QProcessEnvironment env = Environment();
        env.insert("CORVIMO_POSITION_TIMER_MS", "50");
        program_.setProcessEnvironment(env);
        program_.start(Bin() + "/tavrel", {});
        if (!program_.waitForStarted())
            return {};
        const QByteArray window = MainWindowId();
        QByteArray geometry;
        QByteArray last;
        // Settled once two reads a little apart agree.
        for (int tries = 0; tries < 50; ++tries) {
            QThread::msleep(200);
            geometry = Geometry(window);
            if (!geometry.isEmpty() && geometry == last)
                break;
            last = geometry;
        }
        return geometry;
    }

    void EndProgram() {
        program_.terminate();
        EXPECT_TRUE(program_.waitForFinished(Testing::BusyMachineMs));
        EXPECT_EQ(program_.exitCode(), 0);
    }

    QTemporaryDir root;
    QProcess program_;
};

// A notification area on the test's display: trayer, ended by its process id.
class NotificationArea {
public:
    NotificationArea() {
        process_.start("trayer", {"--edge", "bottom", "--align", "left", "--widthtype", "pixel",
                                  "--width", "200", "--height", "32"});
        process_.waitForStarted();
    }
    ~NotificationArea() {
        process_.kill();
        process_.waitForFinished();
    }
    bool Running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

// The program's windows on the screen: the tray icon's, and its menu's while it shows.
int ProgramWindows() {
    return ProgramRestarts::Count("tavrel", "--class");
}

// [Position] of a window saved as maximised: no size, so the next start maximises it. The
// position timer keeps the maximised client area's corner every 6 seconds (a 0 stays empty), so
// a run that lasts that long also holds the corner of geometry, "x,y widthxheight".
bool SavedMaximised(const std::string& position, const QByteArray& geometry) {
    const QList<QByteArray> corner = geometry.split(' ').value(0).split(',');
    const auto twips = [](const QByteArray& pixels) {
        const int value = pixels.toInt() * 15;
        return value == 0 ? std::string() : std::to_string(value);
    };
    return position == ",,," ||
           position == twips(corner.value(0)) + ',' + twips(corner.value(1)) + ",,";
}

TEST_F(ProgramRestarts, TheTrayMenusItemsShowTheWindowAsItWasOrEndTheProgramCleanly) {
    if (QStandardPaths::findExecutable("trayer").isEmpty())
        GTEST_SKIP() << "trayer is not installed";
    NotificationArea area;
    ASSERT_TRUE(area.Running());
    // No saved size: the program starts maximised.
    for (const char* key : {"mentu", "ments", "mentx"}) {
        SCOPED_TRACE(key);
        if (program_.state() == QProcess::NotRunning)
            Start();
        QByteArray window = MainWindowId();
        ASSERT_FALSE(window.isEmpty());
        QByteArray maximised;
        ASSERT_TRUE(WaitUntil(
            [&] {
                maximised = Geometry(window);
                return maximised.contains(" 1600x");
            },
            30000))
            << maximised.toStdString();
        Run("xdotool", {"windowactivate", "--sync", window, "key", "alt+F4"});
        ASSERT_TRUE(WaitUntil([] { return Count("Corvimo - New Message") == 0; }, 30000));
        const QByteArray panel = Run("xdotool", {"search", "--onlyvisible", "--name", "panel"});
        ASSERT_FALSE(panel.isEmpty());
        // The icon comes back into the area at each hide; a click before trayer has embedded
        // it reaches the empty panel, so it is given again until the menu shows.
        ASSERT_TRUE(WaitUntil([] { return ProgramWindows() > 0; }, 30000));
        const int windows = ProgramWindows();
        ASSERT_TRUE(WaitUntil(
            [&] {
                Run("xdotool", {"mousemove", "--window", panel, "12", "16", "click", "3"});
                return WaitUntil([&] { return ProgramWindows() > windows; }, 5000);
            },
            60000));
        const QString letter = key == QByteArray("ments")   ? "s"
                               : key == QByteArray("mentu") ? "o"
                                                            : "x";
        Run("xdotool", {"key", letter});
        if (key == QByteArray("ments")) {
            window = MainWindowId();
            ASSERT_FALSE(window.isEmpty());
            EXPECT_EQ(program_.state(), QProcess::Running);
            EXPECT_TRUE(WaitUntil([&] { return Geometry(window).contains(" 1600x"); }, 30000))
                << Geometry(window).toStdString();
            EXPECT_PRED2(SavedMaximised, ReadPosition(Options()), maximised);
            continue;
        }
        ASSERT_TRUE(program_.waitForFinished(60000));
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
        EXPECT_PRED2(SavedMaximised, ReadPosition(Options()), maximised);
    }
}

// The tray icon's menu, opened by a right click on the icon in the notification area; its
// window's id, or empty when it never shows. The icon is embedded anew at each hide: a click
// before trayer has taken it reaches the empty panel, so it is given again until the menu shows.
QByteArray OpenTrayMenu() {
    // The panel of this test's trayer alone: an earlier test's may still be going.
    QByteArray panel;
    const bool one = WaitUntil(
        [&] {
            panel = ProgramRestarts::Run("xdotool", {"search", "--onlyvisible", "--name", "panel"});
            return !panel.isEmpty() && !panel.contains('\n');
        },
        60000);
    if (!one || !WaitUntil([] { return ProgramWindows() > 0; }, 60000))
        return {};
    const QList<QByteArray> before = ProgramRestarts::Windows();
    QByteArray menu;
    WaitUntil(
        [&] {
            ProgramRestarts::Run("xdotool",
                                 {"mousemove", "--window", panel, "12", "16", "click", "3"});
            return WaitUntil(
                [&] {
                    for (const QByteArray& window : ProgramRestarts::Windows())
                        if (!before.contains(window))
                            menu = window;
                    return !menu.isEmpty();
                },
                5000);
        },
        60000);
    return menu;
}

// A left click with the mouse on the tray menu's first item, "Show Corvimo".
void ClickFirstItem(const QByteArray& menu) {
    ProgramRestarts::Run("xdotool", {"mousemove", "--window", menu, "30", "12"});
    ProgramRestarts::Run("xdotool", {"click", "1"});
}

// Sent to the tray and shown again by a mouse click on the menu's item, many times in a row:
// each click shows the window.
TEST_F(ProgramRestarts, AMouseClickOnTheTrayMenusItemShowsTheWindowEveryTime) {
    if (QStandardPaths::findExecutable("trayer").isEmpty())
        GTEST_SKIP() << "trayer is not installed";
    NotificationArea area;
    ASSERT_TRUE(area.Running());
    Start();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const QByteArray window = MainWindowId();
        ASSERT_FALSE(window.isEmpty());
        Run("xdotool", {"windowactivate", "--sync", window, "key", "alt+F4"});
        ASSERT_TRUE(WaitUntil([] { return Count("Corvimo - New Message") == 0; }, 30000));
        const QByteArray menu = OpenTrayMenu();
        ASSERT_FALSE(menu.isEmpty());
        ClickFirstItem(menu);
        EXPECT_TRUE(WaitUntil([] { return Count("Corvimo - New Message") == 1; }, 30000))
            << "the click did nothing";
    }
    EndProgram();
}

// A maximised window sent to the tray and shown again keeps its normal place: un-maximised it
// comes back where and as large as it was.
TEST_F(ProgramRestarts, AMaximisedWindowFromTheTrayUnmaximisesToItsNormalPlace) {
    if (QStandardPaths::findExecutable("trayer").isEmpty())
        GTEST_SKIP() << "trayer is not installed";
    NotificationArea area;
    ASSERT_TRUE(area.Running());
    WritePosition(Options(), Saved);
    Start();
    QByteArray window = MainWindowId();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Geometry(window) == "100,80 800x550"; }, 30000))
        << Geometry(window).toStdString();
    // A double click on the title bar maximises and restores the window, as openbox has it. A
    // loaded X server may take the two clicks apart, as two single clicks that leave the state
    // alone: then the double click is given again until the window takes the state.
    const auto toggleMaximised = [&](const std::function<bool()>& toggled) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QList<QByteArray> at = Geometry(window).split(' ').value(0).split(',');
            Run("xdotool", {"mousemove", QString::number(at.value(0).toInt() + 300),
                            QString::number(at.value(1).toInt() - 8), "click", "--repeat", "2",
                            "--delay", "1", "1"});
            if (WaitUntil(toggled, 10000))
                return true;
        }
        return false;
    };
    const auto maximised = [&] {
        return Geometry(window).contains(" 1600x");
    };
    // Moved by the user first: its title bar dragged 51 to the right and 40 down.
    Run("xdotool", {"mousemove", "400", "72", "mousedown", "1"});
    Run("xdotool", {"mousemove", "420", "90"});
    Run("xdotool", {"mousemove", "451", "112", "mouseup", "1"});
    ASSERT_TRUE(WaitUntil([&] { return Geometry(window) == "151,120 800x550"; }, 30000))
        << Geometry(window).toStdString();
    ASSERT_TRUE(toggleMaximised(maximised)) << Geometry(window).toStdString();

    // Alt+F4 closes the window openbox has focused; one given while the focus is still on its
    // way to the window closes nothing, so it is given again while the window still shows.
    const auto closedToTray = [&] {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Run("xdotool", {"windowactivate", "--sync", window, "key", "alt+F4"});
            if (WaitUntil([] { return Count("Corvimo - New Message") == 0; }, 10000))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(closedToTray()) << Run("xprop", {"-id", window, "_NET_WM_STATE"}).toStdString();
    const QByteArray menu = OpenTrayMenu();
    ASSERT_FALSE(menu.isEmpty());
    ClickFirstItem(menu);
    window = MainWindowId();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(WaitUntil(maximised, 30000)) << Geometry(window).toStdString();

    EXPECT_TRUE(toggleMaximised([&] { return Geometry(window) == "151,120 800x550"; }))
        << Geometry(window).toStdString();
    EndProgram();
}

// A lock that cannot be taken is no other copy: the program says so in a box and ends with an
// error, instead of ending without a word. It never takes a lock in a folder another user may
// write to, nor in the shared temporary folder.
TEST_F(ProgramRestarts, ALockThatCannotBeTakenIsSaidInABox) {
    const bool asRoot = ::geteuid() == 0;
    // The one-per-user lock beside the data folder and the one-per-folder lock in it.
    const QString beside = root.filePath("data/Zelo/locks");
    const QString folder = root.filePath("data/Zelo/Korb");
    const QString inside = folder + u'/' + QLatin1String(Platform::FolderInstanceLock::FolderName);
    const struct {
        QString folder;
        QString lock;
    } places[] = {{beside, beside + "/tavrel.lock"},
                  {inside, Platform::FolderInstanceLock::PathFor(folder, "tavrel")}};
    const QString temporary = root.filePath("tmp");
    for (const auto& place : places) {
        const QString& lock = place.lock;
        const auto cases = Testing::UnusableLocks(place.folder, lock, temporary, {"tavrel.lock"});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(lock.toStdString());
            if (asRoot && !c.meaningfulAsRoot)
                continue; // root opens a file of any mode; the ordinary user's run has this case
            for (const auto& each : places)
                QDir(each.folder).removeRecursively();
            QDir(temporary).removeRecursively();
            c.make();
            QProcessEnvironment env = Environment();
            env.insert("TMPDIR", temporary);
            if (!c.refused)
                env.remove("XDG_RUNTIME_DIR");
            program_.setProcessEnvironment(env);
            program_.start(Bin() + "/tavrel", {});
            ASSERT_TRUE(program_.waitForStarted());
            if (!c.refused) {
                EXPECT_FALSE(MainWindowId().isEmpty());
                EXPECT_TRUE(QFileInfo(lock).isFile());
                EXPECT_EQ(Testing::LocksUnder(temporary), QStringList{temporary + "/tavrel.lock"});
                EndProgram();
                continue;
            }
            QByteArray box;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    box = Run("xdotool", {"search", "--onlyvisible", "--name", "^Corvimo$"});
                    return !box.isEmpty() || program_.state() == QProcess::NotRunning;
                },
                60000));
            ASSERT_FALSE(box.isEmpty()) << "ended without a word";
            Run("xdotool", {"windowactivate", "--sync", box.split('\n').value(0), "key", "Return"});
            ASSERT_TRUE(program_.waitForFinished(30000));
            EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program_.exitCode(), 1);
            EXPECT_EQ(Count("Corvimo - New Message"), 0);
        }
    }
}

// At a scale factor of 2 the screen of 1600 by 1200 pixels has the room of 800 by 600: a size
// saved without it (1200 by 900) comes back within the screen, frame and all.
TEST_F(ProgramRestarts, AtScaleFactorTwoTheWindowComesBackWithinTheScreen) {
    WritePosition(Options(), {"1500", "1200", "18000", "13500"});
    QProcessEnvironment env = Environment();
    env.insert("QT_SCALE_FACTOR", "2");
    program_.setProcessEnvironment(env);
    program_.start(Bin() + "/tavrel", {});
    ASSERT_TRUE(program_.waitForStarted());
    const QByteArray window = MainWindowId();
    ASSERT_FALSE(window.isEmpty());
    const auto within = [&] {
        const QList<QByteArray> parts =
            Geometry(window).replace('x', ',').replace(' ', ',').split(',');
        if (parts.size() != 4)
            return false;
        const int x = parts[0].toInt(), y = parts[1].toInt();
        return x >= 0 && y >= 0 && x + parts[2].toInt() <= 1600 && y + parts[3].toInt() <= 1200;
    };
    EXPECT_TRUE(WaitUntil(within, 30000)) << Geometry(window).toStdString();
    EndProgram();
}

TEST_F(ProgramRestarts, TheWindowComesBackWhereAndAsLargeAsItWas) {
    WritePosition(Options(), Saved);
    QList<QByteArray> geometries;
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        geometries << StartAndMeasure();
        ASSERT_FALSE(geometries.last().isEmpty());
        EndProgram();
        EXPECT_EQ(ReadPosition(Options()), "1500,1200,12000,8250");
    }
    // Where and as large as saved: the client area at 100, 80 with 800 by 550 pixels.
    EXPECT_EQ(geometries.first(), "100,80 800x550");
    for (const QByteArray& geometry : geometries)
        EXPECT_EQ(geometry, geometries.first());
}

} // namespace
} // namespace Testing
