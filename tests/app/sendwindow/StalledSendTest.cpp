// The main window sends on a worker thread: a server that stalls holds neither the window nor
// the processor, and Cancel reaches the run while it waits on the server or in its pause.
#include "app/sending/frmPubProgress.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendLog.h"
#include "platform/ui/MessageBoxSeam.h"
#include "smtp/SMTP.h"
#include "tests/app/support/NoTray.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/StallingTlsServer.h"
#include "tests/support/peers/TestCa.h"
#include "unitext/UniText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

using Platform::MessageBoxSeam;
using Tavrel::frmPubMain;

namespace {

// The processor time of the whole program, every thread of it.
qint64 ProcessCpuMs() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

QStringList Log() {
    QFile file(Mailcore::SendLog::PathFor(Mailcore::DataFolders::Paths().psLogsPath,
                                          QDate::currentDate()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The real window over a fresh data folder, with a short socket time-out; boxes are recorded
// and answered with OK.
class StalledSendTest : public ::testing::Test {
protected:
    static constexpr int TimeoutMs = 3000;

    void SetUp() override {
        ASSERT_TRUE(Peers::TestCa::trusted().isValid());
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        Mailcore::Tips::Folder(QStringLiteral(CORVIMO_LANG_DIR));
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                return MessageBoxSeam::Answer::Ok;
            });
        shippedTimeout = Qpx::SMTP::SocketTimeout();
        Qpx::SMTP::SocketTimeout(TimeoutMs);
        shippedPause = Mailcore::Options::Shared().psOtherOpt[7];
        main.SetProgressWindow(&progress, progress.lblQty());
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    void TearDown() override {
        Qpx::SMTP::SocketTimeout(shippedTimeout);
        Mailcore::Options::Shared().psOtherOpt[7] = shippedPause;
        MessageBoxSeam::SetHandler({});
    }

    // The only account: this machine's port, "S" for TLS from the first byte, "N" without.
    static void Account(quint16 port, const char* security) {
        QFile file(Mailcore::DataFolders::Paths().psSMTPFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("127.0.0.1\t%1\t%2\tN\t\t\tMe\tme@example.org\t\t\t/SAEND\r\n")
                       .arg(port)
                       .arg(QLatin1String(security))
                       .toUtf8());
    }

    void Compose(const QString& to, const QString& subject, bool oneByOne) {
        Tavrel::MainControls& c = main.Controls();
        if (c.cbb[6]->count() == 0)
            c.cbb[6]->addItem(QStringLiteral("me@example.org"));
        c.cbb[6]->setCurrentIndex(0);
        for (int i : {0, 1}) {
            c.cbb[i]->setEnabled(true);
            c.cbb[i]->setEditText(QStringLiteral("Me <me@example.org>"));
        }
        for (QLineEdit* box : c.txt)
            box->clear();
        c.txt[0]->setText(to);
        c.utbSubject->Text(subject);
        c.opt[9]->setChecked(true);
        c.utbContent->Text(QStringLiteral("Hello"));
        main.Menus().Item(QStringLiteral("menfb"))->setChecked(oneByOne);
    }

    bool SendEnds(int ms = 60000) {
        return QTest::qWaitFor([this] { return !main.SendRunning(); }, ms);
    }

    int shippedTimeout = 0;
    QString shippedPause;
    Testing::NoTray tray;
    frmPubMain main{&tray};
    Tavrel::frmPubProgress progress;
    QStringList boxes;
};

// Part of a TLS record and then silence, the rest 2 s late, or no greeting at all: the send
// waits on the socket until its time-out, or goes on when the rest comes, and costs next to no
// processor time meanwhile.
TEST_F(StalledSendTest, AStalledTlsServerIsWaitedForUntilTheTimeOutWithoutSpinning) {
    using Mode = Peers::StallingTlsServer::Mode;
    const QString notSent = Mailcore::Tips::GetTip(QStringLiteral("SENT_UNSUCC"));
    const struct {
        const char* what;
        Mode mode;
        bool sent;
    } cases[] = {
        {"half a record, then silence", Mode::HalfRecord, false},
        {"the rest of the record 2 s late", Mode::LateRest, true},
        {"silence after the handshake", Mode::NoGreeting, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Peers::StallingTlsServer server(c.mode);
        ASSERT_NE(server.port(), 0);
        Account(server.port(), "S");
        Compose(QStringLiteral("ann@example.org"), QStringLiteral("Stalled"), false);
        boxes.clear();

        QElapsedTimer clock;
        clock.start();
        const qint64 cpuBefore = ProcessCpuMs();
        QTest::keyClick(&main, Qt::Key_F5);
        EXPECT_TRUE(main.SendRunning());
        ASSERT_TRUE(SendEnds());
        const qint64 cpu = ProcessCpuMs() - cpuBefore;
        const qint64 elapsed = clock.elapsed();

        EXPECT_GE(server.stalls(), 1);
        ASSERT_FALSE(boxes.isEmpty());
        if (c.sent) {
            EXPECT_EQ(boxes, QStringList{Mailcore::Tips::GetTip(QStringLiteral("SENT_SUCC"))});
        } else {
            // The time-out's critical box, then the result.
            EXPECT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
            EXPECT_EQ(boxes.last(), notSent);
            EXPECT_GE(elapsed, TimeoutMs);
        }
        // A wait on the socket costs next to nothing; a loop that spins costs the whole time.
        EXPECT_LT(cpu * 2, elapsed) << cpu << " ms CPU in " << elapsed << " ms";
    }
}

// While the server holds a one-by-one run's first message, keys typed into the window arrive;
// Cancel then ends the run after that message, before the next recipient.
TEST_F(StalledSendTest, TheWindowTakesKeysDuringAStalledSendAndCancelEndsIt) {
    Peers::SmtpServerOptions options;
    options.holdData = true;
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    Account(server.port(), "N");
    Compose(QStringLiteral("a@example.org, b@example.org, c@example.org"), QStringLiteral("Held"),
            true);
    Mailcore::Options::Shared().psOtherOpt[7] = QStringLiteral("0");

    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.arrived() == 1; }, 60000));

    // Typed by the window's own event loop, as a user's keys come.
    QLineEdit* cc = main.Controls().txt[1];
    QTimer::singleShot(0, cc, [cc] { QTest::keyClicks(cc, "typed meanwhile"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return cc->text() == "typed meanwhile"; }, 60000));
    EXPECT_TRUE(main.SendRunning());
    EXPECT_EQ(server.arrived(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.isVisible(); }, 60000));
    QTest::mouseClick(progress.sbtCancel(), Qt::LeftButton);
    server.release();
    ASSERT_TRUE(SendEnds());

    EXPECT_EQ(server.messages().size(), 1);
    const QStringList log = Log();
    EXPECT_TRUE(log.contains("Stopped: 1 of 3 message(s) sent.")) << log.join('\n').toStdString();
    EXPECT_EQ(main.Panel(1)->text(), " Ready.");
    EXPECT_FALSE(progress.isVisible());
}

// Cancel during the pause before a one-by-one message (the longest, 300 s) ends the run at
// once: the pause is not waited out and no message goes.
TEST_F(StalledSendTest, CancelDuringTheOneByOnePauseEndsTheRunAtOnce) {
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    Account(server.port(), "N");
    Compose(QStringLiteral("a@example.org, b@example.org"), QStringLiteral("Paused"), true);
    Mailcore::Options::Shared().psOtherOpt[7] = QStringLiteral("300");

    QTest::keyClick(&main, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return progress.isVisible() &&
                   progress.lblProg()->text() == "Making OBO sending interval: 300 seconds...";
        },
        60000));
    QTest::mouseClick(progress.sbtCancel(), Qt::LeftButton);
    // Far less than the pause: only a cancelled pause ends in time.
    ASSERT_TRUE(SendEnds(120000));

    EXPECT_TRUE(server.messages().isEmpty());
    const QStringList log = Log();
    EXPECT_TRUE(log.contains("Stopped: 0 of 2 message(s) sent.")) << log.join('\n').toStdString();
    EXPECT_EQ(main.Panel(1)->text(), " Ready.");
}

} // namespace
