/*
 * Checks the send progress window: the texts it loads with, a size that resizing cannot change,
 * labels wide enough for their longest texts, what Cancel, Help and closing each emit, and where
 * it opens over an owner window. Each test builds its own window and reads its labels and buttons
 * through the accessors. Cancel emits Cancelled, hides the window and puts both labels back to
 * their load texts, yet SetShown and a new SetStep bring the same window back for the running
 * send.
 */
#include "app/sending/frmPubProgress.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using Tavrel::frmPubProgress;

TEST(frmPubProgress, LoadsHiddenWithItsTexts) {
    frmPubProgress window;
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sending Progress"));
    EXPECT_EQ(window.lblQty()->text(), QStringLiteral("Sending emails..."));
    EXPECT_TRUE(window.lblProg()->text().isEmpty());
    EXPECT_EQ(window.sbtHelp()->text(), QStringLiteral("Help"));
    EXPECT_EQ(window.sbtCancel()->text(), QStringLiteral("Cancel"));
}

TEST(frmPubProgress, KeepsItsFittedSize) {
    frmPubProgress window;
    window.show();
    const QSize fitted = window.size();
    // Doubling the size is the resize the window must refuse, so both width and height stay at
    // their fitted values.
    window.resize(fitted * 2);
    EXPECT_EQ(window.size(), fitted);
    // The client area ends 90 twips (6 px) right of Cancel and below the step label.
    EXPECT_EQ(window.width(), window.sbtCancel()->geometry().right() + 1 + 6);
    EXPECT_EQ(window.height(), window.lblProg()->geometry().bottom() + 1 + 6);
}

// The longest count and a long step report are shown whole.
TEST(frmPubProgress, LabelsHoldTheirLongestTexts) {
    frmPubProgress window;
    window.SetCount(QStringLiteral("Sending 32767/32767 emails..."));
    window.SetStep(QStringLiteral("Making OBO sending interval: 300 seconds..."));
    // sizeHint().width() is the width the text needs, so a label narrower than that would cut the
    // text off.
    for (const QLabel* label : {window.lblQty(), window.lblProg()})
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    // A label wide enough for its text must still end before the Help button begins.
    EXPECT_LE(window.lblQty()->geometry().right(), window.sbtHelp()->geometry().left());
}

TEST(frmPubProgress, CancelAsksToStopHidesAndResetsButStaysUsable) {
    frmPubProgress window;
    QSignalSpy cancelled(&window, &frmPubProgress::Cancelled);
    window.SetShown(true);
    window.SetCount(QStringLiteral("Sending 2/3 emails..."));
    window.SetStep(QStringLiteral("Sending data..."));
    // The click alone must emit Cancelled once, hide the window and reset both labels, with no
    // other call in between.
    window.sbtCancel()->click();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(window.lblQty()->text(), QStringLiteral("Sending emails..."));
    EXPECT_TRUE(window.lblProg()->text().isEmpty());

    // The next step report of the running send shows it again.
    window.SetShown(true);
    // The window is not spent by the cancel: showing it again and reporting a step works as on a
    // fresh window.
    window.SetStep(QStringLiteral("Connecting..."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.lblProg()->text(), QStringLiteral("Connecting..."));
}

TEST(frmPubProgress, HelpOpensItsPage) {
    frmPubProgress window;
    QSignalSpy help(&window, &frmPubProgress::HelpRequested);
    window.sbtHelp()->click();
    ASSERT_EQ(help.count(), 1);
    // The signal's first argument is the help page's file name, read back as a string.
    EXPECT_EQ(help.at(0).at(0).toString(), QStringLiteral("sending-progress.htm"));
}

TEST(frmPubProgress, ClosingIsNoStopRequest) {
    frmPubProgress window;
    QSignalSpy cancelled(&window, &frmPubProgress::Cancelled);
    window.show();
    // Closing only hides the window; unlike Cancel it emits no Cancelled.
    window.close();
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_FALSE(window.isVisible());
}

// A send's progress opens over the middle of the main window, also after start-up loaded it
// hidden at the screen's corner.
TEST(frmPubProgress, OpensOverTheMiddleOfTheMainWindow) {
    QWidget main;
    main.setGeometry(400, 300, 900, 700);
    main.show();
    frmPubProgress window;
    window.show();
    // Shown once and then hidden, as start-up does, so the window already has a position of its
    // own before it gets an owner.
    window.setVisible(false);
    window.SetOwner(&main);
    window.SetShown(true);
    // Up to 2 px of offset each way between the two centres is allowed for rounding.
    const QPoint off = window.geometry().center() - main.geometry().center();
    EXPECT_LE(std::abs(off.x()), 2) << off.x();
    EXPECT_LE(std::abs(off.y()), 2) << off.y();
}
