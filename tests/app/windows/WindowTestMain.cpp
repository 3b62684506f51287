// Test main for windows as the user sees them: an X server of the test's own with the openbox
// window manager, the fonts the system has, and the WebEngine editor (shared OpenGL contexts
// before the application exists; no sandbox as root).
#include "DisplayServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    qputenv("CORVIMO_TEST_HOME", home.path().toLocal8Bit());
    std::unique_ptr<Testing::DisplayServer> display;
    if (GTEST_FLAG_GET(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        // A test may run itself again on a screen of another size (CORVIMO_TEST_SCREEN=WxH).
        const QList<QByteArray> screen = qgetenv("CORVIMO_TEST_SCREEN").split('x');
        const bool sized = screen.size() == 2 && screen[0].toInt() > 0 && screen[1].toInt() > 0;
        display = std::make_unique<Testing::DisplayServer>(sized ? screen[0].toInt() : 1600,
                                                           sized ? screen[1].toInt() : 1200);
        if (display->Name().isEmpty())
            return 3;
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
