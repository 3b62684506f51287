// Where the keyboard is when the main window is active again: where the user left it after a
// box, a common dialog or another program, in the To box after one of the program's forms.
// Keys and clicks go through the X server and the window manager, as a user's do, to the real
// rich body.
#include "WindowWaits.h"
#include "WindowsFixture.h"
#include "app/editor/WebHtmlEditor.h"
#include "app/shell/frmPubMain.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

namespace Testing {
namespace {

bool XDo(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool ClickAt(const QWidget* widget, QPoint at) {
    at = widget->mapToGlobal(at);
    return XDo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

template <typename Window> bool IsA(const QWidget* window) {
    return qobject_cast<const Window*>(window) != nullptr;
}

bool IsOptions(const QWidget* window) {
    return window->objectName() == QLatin1String("frmPubOptions");
}

class ReturnFocus : public WindowsFixture {
protected:
    void TearDown() override {
        watch_.reset();
        if (other_) {
            other_->kill();
            other_->waitForFinished();
        }
        WindowsFixture::TearDown();
    }

    bool MainHasFocus() { return QGuiApplication::focusWindow() == Main().windowHandle(); }

    // The rich body's text as its page shows it.
    QString BodyText() {
        // runJavaScript answers later, through the event loop that WaitUntil pumps; the result
        // goes into a shared optional that the callback owns by copy, so an answer arriving after
        // a timeout still writes into live storage, and the caller gets an empty string in that
        // case.
        auto* editor = qobject_cast<Tavrel::WebHtmlEditor*>(&Main().Editor());
        auto text = std::make_shared<std::optional<QString>>();
        editor->View()->page()->runJavaScript(
            QStringLiteral("document.body.innerText"), QWebEngineScript::ApplicationWorld,
            [text](const QVariant& value) { *text = value.toString(); });
        WaitUntil([text] { return text->has_value(); });
        return text->value_or(QString());
    }

    // Runs answer once a modal window that is() picks has the keyboard. Such a window runs a
    // loop of its own, so a timer looks for it.
    void WhenFocused(std::function<bool(const QWidget*)> is, std::function<void()> answer) {
        watch_ = std::make_unique<QTimer>();
        // A modal dialog that exists but has not yet taken the keyboard is skipped, since keys
        // sent then would land in whatever window still holds it.
        QObject::connect(watch_.get(), &QTimer::timeout, [this, is, answer] {
            const QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !is(modal) || QGuiApplication::focusWindow() != modal->windowHandle())
                return;
            // Stopped before answer runs, so a tick during the answer's keystrokes cannot answer a
            // second time.
            watch_->stop();
            answered_ = true;
            answer();
        });
        // Replacing watch_ destroys any earlier timer together with its connection, and answered_
        // is cleared before the new one starts.
        answered_ = false;
        watch_->start(20);
    }
    // True only once the answer has run and no modal window remains, so a caller that waits on it
    // also waits for the dialog to close.
    bool Answered() const { return answered_ && !QApplication::activeModalWidget(); }

    // A window of another program at the screen's lower right corner; its id.
    QString OtherProgram() {
        other_ = std::make_unique<QProcess>();
        // A geometry of -0-0 anchors the window to the screen's lower right corner.
        other_->start(QStringLiteral("xmessage"),
                      {"-title", "Another program", "-geometry", "-0-0", "Another program"});
        if (!other_->waitForStarted())
            return {};
        QProcess search;
        // With --sync the search blocks until a visible window with that title exists; its first
        // output line is the window id, and an empty output gives an empty id, which the caller
        // rejects.
        search.start(QStringLiteral("xdotool"),
                     {"search", "--sync", "--onlyvisible", "--name", "Another program"});
        if (!search.waitForFinished(BusyMachineMs))
            return {};
        return QString::fromLatin1(search.readAllStandardOutput().split('\n').value(0));
    }

    std::unique_ptr<QTimer> watch_;
    bool answered_ = false;
    std::unique_ptr<QProcess> other_;
};

// Each row types AheadN at the body's end, leaves and comes back its own way, then types TypedN
// and pastes PastedN; only the Options row expects both in the To box, every other row expects the
// body to read AheadN TypedN PastedN in one run.
TEST_F(ReturnFocus, KeysAndPastesGoWhereTheUserLeftThemUnlessAFormClosed) {
    Tavrel::frmPubMain& main = Main();
    Tavrel::MainControls& c = main.Controls();
    ASSERT_TRUE(XDo({"windowactivate", "--sync", QString::number(main.winId())}));
    ASSERT_TRUE(WaitUntil([&] { return MainHasFocus(); }));
    // The first activation put the keyboard into the To box.
    ASSERT_TRUE(XDo({"type", "ann@example.org"}));
    ASSERT_TRUE(WaitUntil([&] { return c.txt[0]->text() == QLatin1String("ann@example.org"); }));
    ASSERT_TRUE(ClickAt(c.opt[8], c.opt[8]->rect().center()));
    ASSERT_TRUE(WaitUntil([&] { return c.opt[8]->isChecked(); }));
    // Started once and reused by toOtherProgram for the title-bar row.
    const QString other = OtherProgram();
    ASSERT_FALSE(other.isEmpty());

    // The other program's window made active, as a click on it does.
    const auto toOtherProgram = [&] {
        // The X activation and Qt's own deactivation arrive separately, so it waits until Qt also
        // reports the main window inactive.
        return XDo({"windowactivate", "--sync", other}) &&
               WaitUntil([&] { return !main.isActiveWindow(); });
    };
    // Each action returns false on the first failed step, so the loop's ASSERT stops at that row,
    // named by SCOPED_TRACE.
    const struct {
        const char* name;
        std::function<bool()> leaveAndComeBack;
        bool intoTheToBox;
    } rows[] = {
        {"Ctrl+S and its name box",
         [&] {
             // The answer replaces any proposed name with Focus and confirms it; the row waits
             // until the title shows that name.
             WhenFocused(IsA<QInputDialog>, [] {
                 XDo({"key", "ctrl+a"});
                 XDo({"type", "Focus"});
                 XDo({"key", "Return"});
             });
             return XDo({"key", "ctrl+s"}) && WaitUntil([&] {
                        return Answered() && main.windowTitle().contains(QLatin1String("Focus"));
                    });
         },
         false},
        {"the save question of Ctrl+N, cancelled",
         [&] {
             // An empty handler lets the real message box appear as a modal, so focus can return
             // from it; RecordBoxes puts recording back afterwards.
             Platform::MessageBoxSeam::SetHandler({});
             WhenFocused(IsA<QMessageBox>, [] { XDo({"key", "Escape"}); });
             // Ctrl+N asks the save question only once pblnChanged is true, which the earlier
             // typing should cause, so that is waited on first.
             const bool answered = WaitUntil([&] { return main.pblnChanged(); }) &&
                                   XDo({"key", "ctrl+n"}) && WaitUntil([&] { return Answered(); });
             RecordBoxes();
             return answered;
         },
         false},
        {"the colour dialog of Format > Background, cancelled",
         [&] {
             WhenFocused(IsA<QColorDialog>, [] { XDo({"key", "Escape"}); });
             return XDo({"key", "alt+m", "b", "c"}) && WaitUntil([&] { return Answered(); });
         },
         false},
        {"Alt+Tab to another program and back",
         [&] {
             // Both Alt+Tab presses go to the window manager; the wait between them makes sure the
             // first one really left before the second comes back.
             return XDo({"key", "alt+Tab"}) && WaitUntil([&] { return !main.isActiveWindow(); }) &&
                    XDo({"key", "alt+Tab"});
         },
         false},
        {"a click on the title bar after another program",
         [&] {
             const QRect frame = main.frameGeometry();
             // The title bar's height is taken as the gap between the frame's top and the client
             // area's top, and its middle is clicked; a frame top of 100 and client top of 130
             // give y = 115.
             const int title = (main.geometry().top() + frame.top()) / 2;
             return toOtherProgram() && XDo({"mousemove", QString::number(frame.center().x()),
                                             QString::number(title), "click", "1"});
         },
         false},
        {"Options opened by F7 and closed",
         [&] {
             WhenFocused(IsOptions, [] { XDo({"key", "Escape"}); });
             return XDo({"key", "F7"}) && WaitUntil([&] { return Answered(); });
         },
         true},
    };
    // The To box's expected text, carried from row to row.
    QString to = c.txt[0]->text();
    QWidget* view = qobject_cast<Tavrel::WebHtmlEditor*>(&main.Editor())->View();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Per-row texts keep each row's check apart from earlier rows' leftovers; row 2 uses
        // Ahead2, Typed2 and Pasted2.
        const QString ahead = QStringLiteral("Ahead%1").arg(row);
        const QString typed = QStringLiteral("Typed%1").arg(row);
        const QString pasted = QStringLiteral("Pasted%1").arg(row);
        ++row;
        // The user types at the body's end.
        ASSERT_TRUE(ClickAt(view, view->rect().center()));
        ASSERT_TRUE(XDo({"key", "ctrl+End"}));
        ASSERT_TRUE(XDo({"type", ahead}));
        ASSERT_TRUE(WaitUntil([&] { return BodyText().contains(ahead); }));

        ASSERT_TRUE(r.leaveAndComeBack());
        ASSERT_TRUE(WaitUntil([&] { return MainHasFocus(); }));
        // Set only after the return, so the paste carries this row's text.
        QGuiApplication::clipboard()->setText(pasted);
        ASSERT_TRUE(XDo({"type", typed}));
        ASSERT_TRUE(XDo({"key", "ctrl+v"}));
        // Both keys have landed, in the one place or the other.
        const QString body = ahead + typed + pasted;
        // Waits for either place to receive the keys, then the checks below decide which one did.
        ASSERT_TRUE(WaitUntil([&] {
            return c.txt[0]->text().endsWith(typed + pasted) || BodyText().contains(body);
        }));
        EXPECT_EQ(c.txt[0]->text().toStdString(),
                  (r.intoTheToBox ? to + typed + pasted : to).toStdString());
        EXPECT_EQ(BodyText().contains(body), !r.intoTheToBox) << BodyText().toStdString();
        // Whatever the row left in the To box becomes the next row's expectation.
        to = c.txt[0]->text();
    }
}

} // namespace
} // namespace Testing
