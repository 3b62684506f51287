/*
 * Builds a main window for tests that find controls by their object names and the ControlName
 * index and panel properties. addMenu attaches a named menu to a menu bar or a parent menu, and
 * addItem adds a named action with an optional index. MakeFixtureMainWindow uses both to lay out
 * the File and Format menus, then adds a toolbar, a central column of controls and a status bar.
 * The caller owns the window, and every child widget is parented to it.
 */
#include "FixtureMainWindow.h"

#include "foundation/ControlName.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using Fundal::ControlName;

namespace {

// The parent must be a QMenuBar or a QMenu. Anything that is not a menu bar is cast to QMenu
// unchecked.
QMenu* addMenu(QWidget* parent, const char* name, const QString& title) {
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(name);
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        bar->addMenu(menu);
    else
        static_cast<QMenu*>(parent)->addMenu(menu);
    return menu;
}

// With the default index of -1, no index property is set. Items that share one name, like
// "menoesa", are told apart only by this index.
QAction* addItem(QMenu* menu, const char* name, const QString& text, int index = -1) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    if (index >= 0)
        action->setProperty(ControlName::IndexProperty, index);
    return action;
}

} // namespace

std::unique_ptr<QMainWindow> MakeFixtureMainWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName("frmPubMain");
    window->setWindowTitle("Corvimo");

    QMenuBar* bar = window->menuBar();
    QMenu* file = addMenu(bar, "menf", "File");
    addItem(file, "menfn", "New");
    addItem(file, "menfs", "Send");
    file->addSeparator();
    addItem(file, "menfb", "One By One")->setCheckable(true);
    // These menus have no items; each uses its object name as its title.
    for (const char* name : {"mene", "menv", "meni"})
        addMenu(bar, name, name);

    // Format menu: the Encoding sub-menu stands at position 7 once the hidden item is left out.
    QMenu* format = addMenu(bar, "meno", "Format");
    addItem(format, "menof", "Font");
    addItem(format, "menoi", "Indent");
    addItem(format, "menod", "Outdent");
    format->addSeparator();
    QMenu* background = addMenu(format, "menob", "Background");
    addItem(background, "menobc", "Colour");
    format->addSeparator();
    addItem(format, "menox", "Hidden")->setVisible(false);
    addItem(format, "menop", "Plain Text");
    // Counting Font, Indent, Outdent, the separator, Background, the separator and Plain Text as 0
    // to 6 puts Encoding at 7.
    QMenu* encoding = addMenu(format, "menoe", "Encoding");
    // Index 0 is a hidden design item, so the visible encodings start at index 1.
    addItem(encoding, "menoesa", "(design item)", 0)->setVisible(false);
    addItem(encoding, "menoesa", "Unicode (UTF-8)", 1);
    addItem(encoding, "menoesa", "Western European (ISO)", 2);
    encoding->addSeparator();
    addItem(encoding, "menoesa", "Japanese (JIS)", 3);

    QToolBar* toolBar = window->addToolBar("Tools");
    toolBar->setObjectName("tlb");
    // The toolbar actions get no object names.
    toolBar->addAction("New");
    toolBar->addAction("Open");
    toolBar->addSeparator();
    toolBar->addAction("Send");

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    // Three line edits share the name "txt" and carry indexes 0, 1 and 2, each with the design
    // tooltip.
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName("txt");
        edit->setProperty(ControlName::IndexProperty, i);
        edit->setToolTip("design tip");
        layout->addWidget(edit);
    }
    auto* sender = new QComboBox;
    sender->setObjectName("cbb");
    sender->setProperty(ControlName::IndexProperty, 0);
    sender->setToolTip("design tip");
    layout->addWidget(sender);
    window->setCentralWidget(central);

    QStatusBar* status = window->statusBar();
    status->setObjectName("stb");
    // Panel 1 is a stretching normal widget on the left; panel 2 is a permanent widget on the
    // right.
    for (int panel : {1, 2}) {
        auto* label = new QLabel(panel == 1 ? " Ready." : " Version 0.1 ");
        label->setProperty(ControlName::PanelProperty, panel);
        if (panel == 1)
            status->addWidget(label, 1);
        else
            status->addPermanentWidget(label);
    }
    window->resize(520, 360);
    return window;
}
