// Which windows in between make the window's next activation one back from a form.
#include "app/shell/ActivationSource.h"
#include "tests/support/PollWait.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace Tavrel {
namespace {

// Shows the window, asks for activation and polls until it is the focus window, giving up after
// Testing::BusyMachineMs. Returns whether it got there.
bool Activate(QWindow* window) {
    window->show();
    window->requestActivate();
    return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; },
                           Testing::BusyMachineMs);
}

bool Activate(QWidget* widget) {
    widget->show();
    // The handle is asked for after show(), and the result is false if the widget still has none.
    return widget->windowHandle() && Activate(widget->windowHandle());
}

using Make = std::function<QObject*()>;

// Factories for the windows placed between two activations of the watched window. Each returns a
// new object that the test then owns.
QObject* Form() {
    return new QDialog;
}
QObject* ProgramWindow() {
    return new QWidget(nullptr, Qt::Window);
}
QObject* MessageBox() {
    return new QMessageBox(QMessageBox::Question, QStringLiteral("Corvimo"), QStringLiteral("?"));
}
QObject* InputBox() {
    return new QInputDialog;
}
QObject* FileDialog() {
    auto* dialog = new QFileDialog;
    // The non-native dialog is a Qt widget window the test can show and wait on like the others.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}
QObject* ColourDialog() {
    return new QColorDialog;
}
QObject* FontDialog() {
    return new QFontDialog;
}
QObject* Menu() {
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("Item"));
    return menu;
}
// A window of the program's libraries that is no widget.
QObject* PlainWindow() {
    return new QWindow;
}

// In each case the watched window's first activation must count once. Each window in between is
// then shown and activated in order and destroyed. Returning to the watched window counts a second
// time only where the case expects a form.
TEST(ActivationSource, OnlyAFormInBetweenMakesTheNextActivationOneFromAForm) {
    const struct {
        const char* name;
        std::vector<Make> between;
        bool fromForm;
    } cases[] = {
        {"a dialog form", {Form}, true},
        {"another window of the program", {ProgramWindow}, true},
        {"a message box", {MessageBox}, false},
        {"an input box", {InputBox}, false},
        {"a file dialog", {FileDialog}, false},
        {"a colour dialog", {ColourDialog}, false},
        {"a font dialog", {FontDialog}, false},
        {"a menu", {Menu}, false},
        {"a window that is no widget", {PlainWindow}, false},
        {"a form that asked in a box", {Form, MessageBox}, true},
        {"a box, then a form", {MessageBox, Form}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        ActivationSource source(&window);
        QSignalSpy fromForm(&source, &ActivationSource::ActivatedFromForm);
        ASSERT_TRUE(Activate(&window));
        EXPECT_EQ(fromForm.count(), 1) << "the first activation";
        std::vector<std::unique_ptr<QObject>> shown;
        for (const Make& make : c.between) {
            shown.emplace_back(make());
            // Only PlainWindow makes an object that is no widget, so the other branch casts to
            // QWindow.
            if (auto* widget = qobject_cast<QWidget*>(shown.back().get()))
                ASSERT_TRUE(Activate(widget));
            else
                ASSERT_TRUE(Activate(static_cast<QWindow*>(shown.back().get())));
        }
        shown.clear();
        ASSERT_TRUE(Activate(&window));
        EXPECT_EQ(fromForm.count(), c.fromForm ? 2 : 1);
        // The form counts once: the next return from elsewhere is not one from it.
        auto* elsewhere = new QWindow;
        ASSERT_TRUE(Activate(elsewhere));
        delete elsewhere;
        ASSERT_TRUE(Activate(&window));
        EXPECT_EQ(fromForm.count(), c.fromForm ? 2 : 1);
    }
}

} // namespace
} // namespace Tavrel
