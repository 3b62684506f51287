// The floor for the main window's start with a plain body: a QMainWindow with a File menu and
// one QTextEdit, no WebEngine, built on its own so that it maps nothing of ours.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
    window.setCentralWidget(new QTextEdit(&window));
    window.resize(1040, 620); // the main window's size
    window.show();
    return app.exec();
}
