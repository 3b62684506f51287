// The floor for the main window's start: a QMainWindow with a File menu and one QWebEngineView
// on an empty page, as a rich editor holds, built on its own so that it maps nothing of ours.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWebEngineView>

#include <unistd.h>

int main(int argc, char** argv) {
    // As the main program: WebEngine wants shared contexts, and its sandbox cannot run as root.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare WebEngine"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
    auto* view = new QWebEngineView(&window);
    view->setHtml(QStringLiteral("<html><head></head><body></body></html>"));
    window.setCentralWidget(view);
    window.resize(1040, 620); // the main window's size
    window.show();
    return app.exec();
}
