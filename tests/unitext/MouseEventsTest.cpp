// Mouse, wheel, scroll and context-menu events in the order real input produces them.
#include "BoxForm.h"

#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

using Lumitext::UniText;

namespace {

// Records the box's events as "Name(arguments)".
struct EventLog {
    // MouseDown also keeps x and y so a test can check how pixel positions were converted to the
    // host's unit.
    explicit EventLog(UniText& box) {
        QObject::connect(&box, &UniText::MouseDown, [this](int& b, int, float& x, float& y) {
            // The button number is logged as given: 1 for left and 2 for right in these tests,
            // while MouseUp reports 0.
            lines << QStringLiteral("MouseDown(%1)").arg(b);
            lastX = x;
            lastY = y;
        });
        QObject::connect(&box, &UniText::MouseUp, [this](int& b, int, float&, float&) {
            lines << QStringLiteral("MouseUp(%1)").arg(b);
        });
        QObject::connect(&box, &UniText::Click,
                         [this](int& b) { lines << QStringLiteral("Click(%1)").arg(b); });
        QObject::connect(&box, &UniText::DblClick,
                         [this](int& b) { lines << QStringLiteral("DblClick(%1)").arg(b); });
        QObject::connect(&box, &UniText::MouseEnter, [this] { lines << "MouseEnter"; });
        QObject::connect(&box, &UniText::MouseLeave, [this] { lines << "MouseLeave"; });
    }
    QStringList lines;
    float lastX = 0;
    float lastY = 0;
};

// A point inside the box, in its window's coordinates.
QPoint InBox(const BoxForm& form) {
    // (20,8) in the edit widget's coordinates, mapped into the window, so QTest events sent to the
    // QWindow land on the text area.
    return form.box->EditWidget()->mapTo(&form.window, QPoint(20, 8));
}

} // namespace

// A double click through the QWindow must give press, release, click, double click, release,
// click, in that order; the pointer is moved in first because a Click needs MouseOver true.
TEST(UniTextMouse, DoubleClickOrderThroughTheWindow) {
    for (bool multiLine : {true, false}) {
        BoxForm form(multiLine);
        QWindow* window = form.window.windowHandle();
        // Qt drops a move to where the pointer already is, so it comes from outside the box.
        QTest::mouseMove(window, QPoint(1, 1));
        QTest::mouseMove(window, InBox(form));
        QApplication::processEvents();
        ASSERT_TRUE(form.box->MouseOver());
        EventLog log(*form.box);
        QTest::mouseDClick(window, Qt::LeftButton, {}, InBox(form));
        QApplication::processEvents();
        EXPECT_EQ(log.lines, QStringList({"MouseDown(1)", "MouseUp(0)", "Click(1)", "DblClick(1)",
                                          "MouseUp(0)", "Click(1)"}))
            << multiLine << " " << log.lines.join(' ').toStdString();
    }
}

// The host answers "Twip", so MouseDown gets 1440 units per inch divided by the logical DPI; at 96
// DPI a pixel is 15 twips, so x=10 gives 150.
TEST(UniTextMouse, ClickNeedsTheMouseOverTheBoxAndCoordinatesUseTheHostUnit) {
    FixedHost host;
    host.units = "Twip";
    QWidget window;
    UniText box(&window, &host);
    box.InitProperties();
    box.setGeometry(0, 0, 200, 40);
    window.resize(220, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EventLog log(box);
    QWidget* surface = box.EditWidget();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(10, 5));
    // Without a move, MouseOver is still false, so press and release raise neither MouseEnter nor
    // Click.
    EXPECT_EQ(log.lines, QStringList({"MouseDown(1)", "MouseUp(0)"})) << "no move yet: no Click";
    const float perPixel = 1440.0f / box.logicalDpiX();
    EXPECT_FLOAT_EQ(log.lastX, 10 * perPixel);
    EXPECT_FLOAT_EQ(log.lastY, 5 * 1440.0f / box.logicalDpiY());
    log.lines.clear();
    // The move raises MouseEnter, after which the right click completes with Click(2).
    QTest::mouseMove(surface, QPoint(12, 6));
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(12, 6));
    EXPECT_EQ(log.lines, QStringList({"MouseEnter", "MouseDown(2)", "MouseUp(0)", "Click(2)"}));
    EXPECT_TRUE(box.MouseOver());
    // A Leave event sent straight to the surface is enough to clear MouseOver and raise
    // MouseLeave.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(surface, &leave);
    EXPECT_FALSE(box.MouseOver());
    EXPECT_EQ(log.lines.last(), "MouseLeave");
    // With events off, neither the move nor the click adds a line.
    box.UseEvents(false);
    log.lines.clear();
    QTest::mouseMove(surface, QPoint(14, 6));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(14, 6));
    EXPECT_TRUE(log.lines.isEmpty());
}

// Scroll is raised only for a scroll-bar action; caret scrolling and the wheel do not raise it,
// the wheel raises MouseWheel instead, and a ContextMenu handler that sets cancel keeps the menu
// from opening.
TEST(UniTextMouse, ScrollOnlyForBarActionsAndContextMenuCancel) {
    BoxForm form(true, Lumitext::ScrollBarsValue::Vertical, QSize(200, 60));
    QStringList lines;
    // Fifty CRLF-separated lines overflow a 60-pixel-high box, so the vertical bar has room to
    // move.
    for (int i = 0; i < 50; ++i)
        lines << QString::number(i);
    form.box->Text(lines.join("\r\n"));
    QApplication::processEvents();
    QSignalSpy scrolled(form.box, &UniText::Scroll);
    QSignalSpy wheel(form.box, &UniText::MouseWheel);
    auto* edit = qobject_cast<QPlainTextEdit*>(form.box->EditWidget());
    ASSERT_TRUE(edit);
    edit->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.at(0).at(0).toInt(), Lumitext::ScrollDirection::Vertical);
    // Moving the caret scrolls the text but is no scroll-bar action; neither is the wheel.
    form.box->SetSel(form.box->Length(), form.box->Length());
    form.box->ScrollToCaret();
    // An angleDelta of (0,120) is one notch away from the user, which the box reports as WheelUp.
    QWheelEvent turn(QPointF(20, 20), edit->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                     QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit->viewport(), &turn);
    EXPECT_EQ(scrolled.count(), 1);
    ASSERT_EQ(wheel.count(), 1);
    EXPECT_EQ(wheel.at(0).at(0).toInt(), Lumitext::MouseWheel::WheelUp);

    int menus = 0;
    // Setting cancel in the handler is what keeps the menu closed; menus counts that the event
    // came once.
    QObject::connect(form.box, &UniText::ContextMenu, [&menus](bool& cancel) {
        ++menus;
        cancel = true;
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                           edit->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit->viewport(), &menu);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a cancelled menu does not open";
}
