// Tab, Enter and Esc inside a dialog follow the box's Capture switches; navigation keys stay
// in the box; a locked box takes no typing.
#include "unitext/UniText.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using Lumitext::UniText;

namespace {

// Result stays Open until the dialog's finished signal fires; a test reads it to see whether Enter
// or Esc reached the OK or Cancel button.
enum class Result { Open, Accepted, Rejected };
// Where focus sits relative to the box; After also stands for any widget other than the box and
// the before field, the buttons included.
enum class Focus { Box, Before, After };

// A dialog with a field before and after the box, a default OK and a Cancel button.
struct HostDialog {
    // The widgets are created in the order before, box, after, OK, Cancel, which Qt uses as the
    // default tab order, so Tab from the box lands on after and Shift+Tab on before; each case
    // builds a fresh dialog so switches and logs start empty.
    explicit HostDialog(bool multiLine) {
        auto* layout = new QVBoxLayout(&dialog);
        before = new QLineEdit(&dialog);
        box = new UniText(&dialog);
        box->InitProperties();
        box->MultiLine(multiLine);
        // Enter starts uncaptured so the default OK button takes it unless a test turns capture
        // on.
        box->CaptureEnter(false);
        box->setMinimumSize(200, 60);
        after = new QLineEdit(&dialog);
        auto* ok = new QPushButton("OK", &dialog);
        auto* cancel = new QPushButton("Cancel", &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(box),
                           static_cast<QWidget*>(after), static_cast<QWidget*>(ok),
                           static_cast<QWidget*>(cancel)})
            layout->addWidget(w);
        // finished fires for accept and reject alike; any code other than Accepted counts as
        // Rejected.
        QObject::connect(&dialog, &QDialog::finished, [this](int r) {
            result = r == QDialog::Accepted ? Result::Accepted : Result::Rejected;
        });
        // keyAscii arrives by reference: the value the box offered is recorded first, then
        // overwritten when replaceWith is 0 or more, so a test decides what the box inserts; -1
        // leaves it alone.
        QObject::connect(box, &UniText::KeyPress, [this](int& keyAscii) {
            pressed.append(keyAscii);
            if (replaceWith >= 0)
                keyAscii = replaceWith;
        });
        // Each KeyDown is kept as (key code, shift value) so tests can check both the order of
        // events and the modifier reported.
        QObject::connect(box, &UniText::KeyDown, [this](int& keyCode, int shift) {
            downs.append({keyCode, shift});
        });
        QObject::connect(box, &UniText::KeyUp, [this](int& keyCode, int) { ups.append(keyCode); });
        // Shown and activated before focusing, since a widget in an inactive window gets no
        // keyboard focus; processEvents lets the focus change land before the first key.
        dialog.show();
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog);
        box->setFocus();
        QApplication::processEvents();
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key goes to whichever widget holds focus now, not always to the box, so a key that
        // moved focus sends the next one elsewhere.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    }

    Focus Where() const {
        QWidget* focus = QApplication::focusWidget();
        if (focus == before)
            return Focus::Before;
        if (focus == after)
            return Focus::After;
        // A focused child of the box, such as its inner edit widget, counts as the box; everything
        // else falls to After.
        return box->isAncestorOf(focus) ? Focus::Box : Focus::After;
    }

    QDialog dialog;
    QLineEdit* before = nullptr;
    UniText* box = nullptr;
    QLineEdit* after = nullptr;
    Result result = Result::Open;
    QList<int> pressed;
    QList<std::pair<int, int>> downs;
    QList<int> ups;
    int replaceWith = -1;
};

} // namespace

// Each case runs against a multi-line and a single-line box; only the Capture switch matching the
// key is set, so CaptureEnter stays false from the constructor in the Tab and Esc cases.
TEST(UniTextKeys, TabEnterEscFollowTheCaptureSwitches) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool captured;
        Result result;
        Focus focus;
        QString multiText;  // what a multi-line box then holds
        QString singleText; // what a single-line box then holds
        // The KeyPress values seen: uncaptured Tab, Enter and Esc never reach KeyPress, nor does a
        // captured Tab; a captured Enter reports 13 in both kinds of box but inserts CRLF only
        // into the multi-line one.
        QList<int> pressed;
    } cases[] = {
        {"Tab", Qt::Key_Tab, {}, false, Result::Open, Focus::After, "", "", {}},
        {"Tab captured", Qt::Key_Tab, {}, true, Result::Open, Focus::Box, "\t", "\t", {}},
        {"Shift+Tab",
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         false,
         Result::Open,
         Focus::Before,
         "",
         "",
         {}},
        {"Shift+Tab captured",
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         true,
         Result::Open,
         Focus::Before,
         "",
         "",
         {}},
        {"Ctrl+Tab captured",
         Qt::Key_Tab,
         Qt::ControlModifier,
         true,
         Result::Open,
         Focus::After,
         "",
         "",
         {}},
        {"Enter", Qt::Key_Return, {}, false, Result::Accepted, Focus::Box, "", "", {}},
        {"Enter captured", Qt::Key_Return, {}, true, Result::Open, Focus::Box, "\r\n", "", {13}},
        {"Esc", Qt::Key_Escape, {}, false, Result::Rejected, Focus::Box, "", "", {}},
        {"Esc captured", Qt::Key_Escape, {}, true, Result::Open, Focus::Box, "", "", {27}},
    };
    for (const auto& c : cases) {
        for (bool multiLine : {true, false}) {
            HostDialog host(multiLine);
            // Shift+Tab counts as a Tab key here, so CaptureTab also decides the Backtab cases,
            // though focus moves to before either way.
            if (c.key == Qt::Key_Tab || c.key == Qt::Key_Backtab)
                host.box->CaptureTab(c.captured);
            else if (c.key == Qt::Key_Return)
                host.box->CaptureEnter(c.captured);
            else
                host.box->CaptureEsc(c.captured);
            host.Press(c.key, c.modifiers);
            const std::string label = std::string(c.name) + (multiLine ? " multi" : " single");
            EXPECT_EQ(host.result, c.result) << label;
            if (c.result == Result::Open) { // a closed dialog holds no focus
                EXPECT_EQ(host.Where(), c.focus) << label;
            }
            // Text is checked even when the dialog closed, so an accepted or rejected Enter or Esc
            // must also leave the box empty.
            EXPECT_EQ(host.box->Text(), multiLine ? c.multiText : c.singleText) << label;
            EXPECT_EQ(host.pressed, c.pressed) << label;
        }
    }
}

// With Tab and Enter captured, each key raises KeyDown before anything else and KeyUp afterwards,
// giving ups of 9 then 13.
TEST(UniTextKeys, CapturedKeysRaiseKeyDownFirst) {
    HostDialog host(true);
    host.box->CaptureTab(true);
    host.box->CaptureEnter(true);
    host.Press(Qt::Key_Tab);
    ASSERT_EQ(host.downs.size(), 1);
    EXPECT_EQ(host.downs.at(0), std::make_pair(9, 2)) << "a plain Tab arrives as if Ctrl were held";
    host.Press(Qt::Key_Return);
    ASSERT_EQ(host.downs.size(), 2);
    EXPECT_EQ(host.downs.at(1).first, 13);
    EXPECT_EQ(host.ups, QList<int>({9, 13}));
}

// replaceWith 0 swallows the captured Enter, 9 turns it into a tab and 66 into B, in both kinds of
// box; the dialog stays open each time because Enter is captured.
TEST(UniTextKeys, KeyPressHandlerDecidesWhatEnterInserts) {
    const struct {
        int replaceWith;
        QString multiText;
        QString singleText;
    } cases[] = {{0, "", ""}, {9, "\t", "\t"}, {66, "B", "B"}};
    for (const auto& c : cases) {
        for (bool multiLine : {true, false}) {
            HostDialog host(multiLine);
            host.box->CaptureEnter(true);
            host.replaceWith = c.replaceWith;
            host.Press(Qt::Key_Return);
            EXPECT_EQ(host.box->Text(), multiLine ? c.multiText : c.singleText)
                << c.replaceWith << " " << multiLine;
            EXPECT_EQ(host.result, Result::Open);
        }
    }
    // Typed characters: 0 keeps one out, another value still types the key's own.
    HostDialog host(false);
    host.replaceWith = 0;
    host.Press(Qt::Key_A);
    EXPECT_EQ(host.box->Text(), "");
    host.replaceWith = 66;
    host.Press(Qt::Key_A);
    EXPECT_EQ(host.box->Text(), "a");
    // Both presses log 'a', the value before the handler changed it, because pressed is appended
    // before replaceWith is applied.
    EXPECT_EQ(host.pressed, QList<int>({'a', 'a'}));
}

// Shortcuts on the dialog for Left, Home, Up and PageDown must not fire while the box has focus;
// the caret moves from 3 to 2 with Left and to 0 with Home.
TEST(UniTextKeys, NavigationStaysInTheBoxDespiteShortcuts) {
    for (bool multiLine : {true, false}) {
        HostDialog host(multiLine);
        int triggered = 0;
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Up, Qt::Key_PageDown}) {
            // The dialog owns each action, so they go away with the host at the end of each loop
            // pass.
            auto* action = new QAction(&host.dialog);
            action->setShortcut(QKeySequence(key));
            host.dialog.addAction(action);
            QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
        }
        host.box->Text("abc");
        // Caret after the last of "abc", so one Left gives 2.
        host.box->SetSel(3, 3);
        host.Press(Qt::Key_Left);
        EXPECT_EQ(host.box->SelStart(), 2) << multiLine;
        host.Press(Qt::Key_Home);
        EXPECT_EQ(host.box->SelStart(), 0) << multiLine;
        host.Press(Qt::Key_Up);
        host.Press(Qt::Key_PageDown);
        EXPECT_EQ(triggered, 0) << multiLine;
        EXPECT_EQ(host.Where(), Focus::Box);
    }
}

// Typing, Backspace, Delete and a captured Enter leave "abc" as it was, while two Lefts still move
// the caret from 3 to 1.
TEST(UniTextKeys, LockedBoxTakesNoTypingButMovesTheCaret) {
    for (bool multiLine : {true, false}) {
        HostDialog host(multiLine);
        host.box->Text("abc");
        host.box->Locked(true);
        host.box->CaptureEnter(true);
        host.box->setFocus();
        host.box->SetSel(3, 3);
        host.Press(Qt::Key_X);
        host.Press(Qt::Key_Backspace);
        host.Press(Qt::Key_Delete);
        host.Press(Qt::Key_Return);
        EXPECT_EQ(host.box->Text(), "abc") << multiLine;
        // X, Backspace and Delete add nothing to pressed on a locked box; only the captured Enter
        // does.
        EXPECT_EQ(host.pressed, QList<int>({13})) << "captured Enter still reports";
        host.Press(Qt::Key_Left);
        host.Press(Qt::Key_Left);
        EXPECT_EQ(host.box->SelStart(), 1) << multiLine;
    }
}

// With UseEvents(false) typing still inserts text and only KeyUp is raised, carrying the
// upper-case key codes 'A' and 'B' rather than the typed characters.
TEST(UniTextKeys, WithoutEventsTypingWorksAndOnlyKeyUpReports) {
    HostDialog host(true);
    host.box->UseEvents(false);
    host.Press(Qt::Key_A);
    host.Press(Qt::Key_B);
    EXPECT_EQ(host.box->Text(), "ab");
    EXPECT_TRUE(host.pressed.isEmpty());
    EXPECT_TRUE(host.downs.isEmpty());
    EXPECT_EQ(host.ups, QList<int>({'A', 'B'}));
    // KeyDown cleared by a handler keeps the key from the box.
    HostDialog other(true);
    other.box->Text("abc");
    other.box->SetSel(0, 0);
    // 46 is the code this test expects the Delete key to arrive with; clearing it to 0 leaves
    // "abc" whole with the caret at 0.
    QObject::connect(other.box, &UniText::KeyDown, [](int& keyCode, int) {
        if (keyCode == 46)
            keyCode = 0;
    });
    other.Press(Qt::Key_Delete);
    EXPECT_EQ(other.box->Text(), "abc");
}
