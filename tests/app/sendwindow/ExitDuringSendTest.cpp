// Exit, Cancel and a session end while the window sends: a server that does not answer is given
// up after the send's grace, the message in hand is recorded as a kill would leave it, and a
// later take-up sends every recipient exactly once.
#include "app/sending/MainSendHost.h"
#include "app/sending/frmPubProgress.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendLog.h"
#include "platform/process/TerminationSignal.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tests/app/support/MenuByMouse.h"
#include "tests/app/support/NoTray.h"
#include "tests/support/peers/SmtpServer.h"
#include "unitext/UniText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using Platform::MessageBoxSeam;
using Tavrel::frmPubMain;

namespace {

QString Tip(const char* key) {
    return Mailcore::Tips::GetTip(QLatin1String(key));
}

QString LogPath() {
    return Mailcore::SendLog::PathFor(Mailcore::DataFolders::Paths().psLogsPath,
                                      QDate::currentDate());
}

QStringList Log() {
    QFile file(LogPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// How many messages each recipient got, in the order they came.
QMap<QString, int> Delivered(const Peers::SmtpServer& server) {
    QMap<QString, int> count;
    for (const Peers::ReceivedMail& mail : server.messages())
        for (const QString& to : mail.rcptTos)
            ++count[to];
    return count;
}

// The real window and progress window over the test's data folder, sending one-by-one to a
// real server on this machine; boxes are answered as a user who wants out would, unless a test
// lets the real boxes show.
class ExitDuringSendTest : public ::testing::Test {
protected:
    static constexpr int Patience = 60000;

    void SetUp() override {
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        Mailcore::Tips::Folder(QStringLiteral(CORVIMO_LANG_DIR));
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style style, const QString&, const QString& text) {
                boxes << text;
                if (text == Tip("EXIT_SENDING"))
                    return MessageBoxSeam::Answer::Yes;
                if (style == MessageBoxSeam::Style::YesNoCancel)
                    return text == Tip("SAVE_MAIL_PROMPT") ? MessageBoxSeam::Answer::No
                                                           : MessageBoxSeam::Answer::Yes;
                return MessageBoxSeam::Answer::Ok;
            });
    }
    void TearDown() override { MessageBoxSeam::SetHandler({}); }

    void Serve(const Peers::SmtpServerOptions& options) {
        server = std::make_unique<Peers::SmtpServer>(options);
        ASSERT_TRUE(server->isRunning());
        QFile file(Mailcore::DataFolders::Paths().psSMTPFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("127.0.0.1\t%1\tN\tN\t\t\tMe\tme@example.org\t\t\t/SAEND\r\n")
                       .arg(server->port())
                       .toUtf8());
    }

    // A fresh window holding a one-by-one message to the recipients.
    frmPubMain& Open(const QString& to, const QString& subject) {
        main = std::make_unique<frmPubMain>(&tray);
        progress = std::make_unique<Tavrel::frmPubProgress>();
        main->SetProgressWindow(progress.get(), progress->lblQty());
        main->show();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        Tavrel::MainControls& c = main->Controls();
        c.cbb[6]->addItem(QStringLiteral("me@example.org"));
        c.cbb[6]->setCurrentIndex(0);
        for (int i : {0, 1}) {
            c.cbb[i]->setEnabled(true);
            c.cbb[i]->setEditText(QStringLiteral("Me <me@example.org>"));
        }
        QTest::keyClicks(c.txt[0], to);
        c.utbSubject->Text(subject);
        c.opt[9]->setChecked(true);
        c.utbContent->Text(QStringLiteral("Hello"));
        main->Menus().Item(QStringLiteral("menfb"))->setChecked(true);
        return *main;
    }

    void Send() { QTest::keyClick(main.get(), Qt::Key_F5); }

    bool SendEnds() {
        return QTest::qWaitFor([this] { return !main->SendRunning(); }, Patience);
    }

    // File > Exit with the mouse, as the user chooses it.
    void ChooseFileExit() {
        ASSERT_TRUE(Testing::ChooseByMouse(main->menuBar(),
                                           main->Menus().Item(QStringLiteral("menfx")), Patience));
    }

    // Runs act from the event loop once a real box holding text is up, as a user would see it.
    void WhenBoxShows(const QString& text, std::function<void()> act) {
        auto* look = new QTimer(main.get());
        look->setInterval(20);
        QObject::connect(look, &QTimer::timeout, [look, text, act = std::move(act)] {
            const auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->text().contains(text))
                return;
            look->stop();
            look->deleteLater();
            act();
        });
        look->start();
    }

    std::unique_ptr<Peers::SmtpServer> server;
    Testing::NoTray tray;
    std::unique_ptr<frmPubMain> main;
    std::unique_ptr<Tavrel::frmPubProgress> progress;
    QStringList boxes;
};

// The second recipient's server is silent before its greeting, or after it has taken the whole
// message; the user gives File > Exit, Cancel, or the session ends. The run, and for an exit the
// program, ends within the grace and a few seconds, though the socket's own time-out is half an
// hour; what became of the message in hand is logged, and a take-up sends every recipient once.
TEST_F(ExitDuringSendTest, ASilentServerIsGivenUpAfterTheGraceAndATakeUpSendsEveryoneOnce) {
    enum class Way { FileExit, Cancel, SessionEnd };
    const struct {
        const char* what;
        bool afterData;
        Way way;
    } cases[] = {
        {"no greeting, File > Exit", false, Way::FileExit},
        {"no answer to the data, File > Exit", true, Way::FileExit},
        {"no greeting, Cancel", false, Way::Cancel},
        {"no greeting, session end", false, Way::SessionEnd},
        {"no answer to the data, session end", true, Way::SessionEnd},
    };
    const QString to = QStringLiteral("a@example.org, b@example.org, c@example.org");
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Peers::SmtpServerOptions options;
        // The run's first connection is closed unused; each message then has its own.
        (c.afterData ? options.silentAfterData : options.silentConnection) = c.afterData ? 2 : 3;
        Serve(options);
        const QString subject = QStringLiteral("Silent %1").arg(++run);
        Platform::TerminationSignal terminate;
        Open(to, subject).WatchSessionEnd(terminate);
        QSignalSpy unloaded(main.get(), &frmPubMain::Unloaded);
        boxes.clear();
        Send();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return c.afterData ? server->messages().size() == 2 : server->silent(); },
            Patience));
        ASSERT_EQ(server->messages().size(), c.afterData ? 2 : 1);

        QElapsedTimer taken;
        taken.start();
        switch (c.way) {
        case Way::FileExit:
            ChooseFileExit();
            break;
        case Way::Cancel:
            // The progress window shows what the run posts a moment later.
            ASSERT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, Patience));
            QTest::mouseClick(progress->sbtCancel(), Qt::LeftButton);
            break;
        case Way::SessionEnd:
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            break;
        }
        if (c.way == Way::Cancel) {
            ASSERT_TRUE(SendEnds());
            EXPECT_EQ(unloaded.count(), 0);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return unloaded.count() == 1; }, Patience));
            EXPECT_FALSE(main->SendRunning());
        }
        const auto grace = std::chrono::milliseconds(Tavrel::MainSendHost::StopGrace).count();
        EXPECT_LT(taken.elapsed(), grace + 30000);

        const QString entry = QStringLiteral("b@example.org");
        const QString cut = c.afterData ? Mailcore::SendLog::CutUnanswered(entry)
                                        : Mailcore::SendLog::CutBeforeEnd(entry);
        const QStringList log = Log();
        ASSERT_TRUE(log.contains(cut)) << log.join('\n').toStdString();
        // The unanswered message is neither sent nor failed, and not to be reached again.
        EXPECT_EQ(log.mid(log.indexOf(cut) + 1, 3),
                  (QStringList{"Stopped: 1 of 3 message(s) sent.", "Sent to: a@example.org",
                               c.afterData ? "Not reached: c@example.org"
                                           : "Not reached: b@example.org, c@example.org"}));
        EXPECT_TRUE(log.last().startsWith("End: "));
        // A session end asks and shows nothing; the others say what became of the message.
        const bool told = std::any_of(boxes.begin(), boxes.end(),
                                      [&](const QString& box) { return box.startsWith(cut); });
        EXPECT_EQ(told, c.way != Way::SessionEnd) << boxes.join('\n').toStdString();

        // Sent again from a fresh window: the user takes up where the run stopped.
        Open(to, subject);
        boxes.clear();
        Send();
        ASSERT_TRUE(SendEnds());
        const QString question = c.afterData ? "after 2 of its 3" : "after 1 of its 3";
        EXPECT_TRUE(boxes.filter(question).size() == 1) << boxes.join('\n').toStdString();
        // The end box says of the unanswered message what the log says: not counted as sent.
        const QString result =
            c.afterData ? "1 message(s) sent successfully in this run; 1 had been sent by the "
                          "earlier run it took up.\n1 message(s) of the earlier run went to the "
                          "server without an answer and may not have been delivered: "
                          "b@example.org."
                        : "2 message(s) sent successfully in this run; 1 had been sent by the "
                          "earlier run it took up.";
        EXPECT_TRUE(boxes.contains(result)) << boxes.join('\n').toStdString();
        // And the log's summary counts it as the box does.
        const QStringList afterLog = Log();
        const auto total =
            std::find_if(afterLog.rbegin(), afterLog.rend(),
                         [](const QString& line) { return line.startsWith("Total of "); });
        ASSERT_NE(total, afterLog.rend()) << afterLog.join('\n').toStdString();
        const QStringList summary = afterLog.mid(int(afterLog.rend() - total) - 1);
        EXPECT_EQ(summary.mid(0, 2),
                  c.afterData ? (QStringList{"Total of 2 message(s) sent successfully:",
                                             "a@example.org, c@example.org"})
                              : (QStringList{"Total of 3 message(s) sent successfully:",
                                             "a@example.org, b@example.org, c@example.org"}))
            << afterLog.join('\n').toStdString();
        if (c.afterData) {
            EXPECT_EQ(summary.value(2),
                      "1 message(s) of the earlier run went to the server without an answer and "
                      "may not have been delivered: b@example.org.");
        }
        const QMap<QString, int> once{
            {"a@example.org", 1}, {"b@example.org", 1}, {"c@example.org", 1}};
        EXPECT_EQ(Delivered(*server), once);
        main.reset();
    }
}

// The session ends while the send's end box, or its question whether to take up a stopped run,
// is up: the box closes with its safe answer, the question sends nothing, and the program ends.
TEST_F(ExitDuringSendTest, ASessionEndClosesTheSendsBoxesWithTheirSafeAnswer) {
    Peers::SmtpServerOptions options;
    options.holdData = true;
    Serve(options);
    const QString to = QStringLiteral("a@example.org, b@example.org");
    const QString subject = QStringLiteral("Boxes up");

    // A run stopped after its first message, so that the next one asks.
    Open(to, subject);
    Send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->arrived() == 1; }, Patience));
    QTest::mouseClick(progress->sbtCancel(), Qt::LeftButton);
    server->release();
    ASSERT_TRUE(SendEnds());
    ASSERT_EQ(server->messages().size(), 1);

    MessageBoxSeam::SetHandler({});
    const struct {
        const char* what;
        QString box;
        QString logged;
    } cases[] = {
        {"the take-up question", "Cancel: send nothing now.", Mailcore::SendLog::NotTakenUp()},
        {"the end box", Tip("SENT_SUCC"), Tip("SENT_SUCC")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::TerminationSignal terminate;
        Open(to, subject).WatchSessionEnd(terminate);
        if (c.box == Tip("SENT_SUCC")) // a bulk message, answered at once, ends with its box
            main->Menus().Item(QStringLiteral("menfb"))->setChecked(false);
        server->release();
        QSignalSpy unloaded(main.get(), &frmPubMain::Unloaded);
        bool shown = false;
        WhenBoxShows(c.box, [&] {
            shown = true;
            ::kill(::getpid(), SIGTERM);
        });
        const qsizetype before = server->messages().size();
        Send();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                server->release();
                return unloaded.count() == 1 && !main->SendRunning();
            },
            Patience));
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(server->messages().size(), before + (c.box == Tip("SENT_SUCC") ? 1 : 0));
        EXPECT_TRUE(Log().contains(c.logged)) << Log().join('\n').toStdString();
        main.reset();
    }
}

// Started with "/D", a send whose log cannot be written: the report comes from the window's
// thread, and the program ends with status 1, not by a signal.
TEST_F(ExitDuringSendTest, ADebugFailureDuringASendIsReportedByTheWindowsThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Serve({});
    const auto failingSend = [this] {
        QDir().mkpath(LogPath()); // a folder where the send log goes
        Mailcore::ErrorPolicy::Debug(true);
        Mailcore::ErrorPolicy::SetReporter([](const QString& report) {
            const bool windows = QThread::currentThread() == qApp->thread();
            std::fprintf(stderr, "%s from the %s thread\n", report.toLocal8Bit().constData(),
                         windows ? "window's" : "other");
        });
        Open(QStringLiteral("a@example.org"), QStringLiteral("Debug"));
        Send();
        // The report ends the program; returning from here is the failure.
        [[maybe_unused]] const bool never = QTest::qWaitFor([] { return false; }, Patience);
    };
    EXPECT_EXIT(failingSend(), ::testing::ExitedWithCode(1),
                "Failed: append to .* from the window's thread");
}

} // namespace
