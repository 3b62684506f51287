/*
 * Runs a one-by-one send of three messages to a local SMTP peer and clicks Cancel through the host
 * once the progress window shows the second message. It checks that the run stops after two, that
 * the window is hidden yet still alive, and that no message box appears. WindowHost stands in for
 * the main window: its ProcessEvents pump queues the click and records the window's visibility
 * after each pump.
 */
#include "app/sending/frmPubProgress.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendProcedure.h"
#include "tests/support/peers/SmtpServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using Mailcore::SendProcedure;
using Tavrel::frmPubProgress;

namespace {

// The main window's part in a send, reduced to the progress window and the stop request; the
// user clicks Cancel while the given turn lets waiting events run.
class WindowHost : public Mailcore::SendHost {
public:
    // Cancelled only sets the flag; the send sees it through StopRequested when it next checks.
    explicit WindowHost(frmPubProgress& window) : window_(window) {
        QObject::connect(&window, &frmPubProgress::Cancelled, [this] { stop_ = true; });
    }

    QString Mode() const override { return QStringLiteral("M"); }
    QString Subject() override { return QStringLiteral("Hi"); }
    QString Content() override { return QStringLiteral("Text"); }
    void ShowMessage(Style, const QString& text) override { boxes << text; }
    void ShowOptions(OptionsTab) override {}
    void Focus(Field) override {}
    void RecipientsUsed() override {}
    Mailcore::ProgressView& Progress() override { return window_; }
    void SetStatusText(const QString&) override {}
    void ProcessEvents() override {
        // Queued rather than direct, so the click runs inside the processEvents below, as a user's
        // click would during the send's turn.
        if (window_.lblQty()->text() == cancelAt)
            QMetaObject::invokeMethod(window_.sbtCancel(), &QPushButton::click,
                                      Qt::QueuedConnection);
        QApplication::processEvents();
        shownAfterPump << window_.isVisible();
    }
    bool StopRequested() const override { return stop_; }
    void ClearStop() override { stop_ = false; }
    Mailcore::SendSettings Settings() override { return {"False", {}, "0"}; }

    QString cancelAt;
    QStringList boxes;
    QList<bool> shownAfterPump;

private:
    frmPubProgress& window_;
    bool stop_ = false;
};

} // namespace

TEST(SendProgress, CancelHidesWindowWhichTheRunKeepsUsing) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang"));
    QFile smtp(Mailcore::DataFolders::Paths().psSMTPFile);
    ASSERT_TRUE(smtp.open(QIODevice::WriteOnly));
    // One tab-separated SMTP account line, pointed at the local peer's port.
    smtp.write(QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\tme@example.org\t\t\t/SAEND\r\n")
                   .arg(server.port())
                   .toUtf8());
    smtp.close();
    QTemporaryDir tmp;

    auto* window = new frmPubProgress;
    QPointer<frmPubProgress> alive(window);
    WindowHost host(*window);
    // The label text at which to cancel, so the click comes in the pump of the second message's
    // turn.
    host.cancelAt = QStringLiteral("Sending 2/3 emails...");
    SendProcedure procedure(host);
    procedure.Paths(tmp.path(), tmp.filePath(QStringLiteral("zips")));
    Mailcore::MessageFields fields;
    fields.Account = fields.Sender = fields.ReplyTo = QStringLiteral("me@example.org");
    fields.To = QStringLiteral("a@example.org, b@example.org, c@example.org");
    fields.OneByOne = true;

    EXPECT_EQ(procedure.Run(fields).outcome, SendProcedure::Outcome::Stopped);
    // Only two reached the peer: Cancel during the second message's pump stops the run before the
    // third.
    EXPECT_EQ(server.messages().size(), 2);
    ASSERT_TRUE(alive);
    // Shown by the run, hidden by Cancel in the second turn's pump.
    EXPECT_EQ(host.shownAfterPump, (QList<bool>{true, false}));
    EXPECT_FALSE(window->isVisible());
    // After the run the label is back to its general text.
    EXPECT_EQ(window->lblQty()->text(), QStringLiteral("Sending emails..."));
    EXPECT_TRUE(host.boxes.isEmpty());
    delete window;
}
