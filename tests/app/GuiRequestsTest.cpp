#include "app/sending/GuiRequests.h"

#include "tests/support/PollWait.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>

// A worker's calls run on the GUI thread in the order made, and the worker gets the answers; a
// worker left waiting when the GUI side goes is let go with no answer instead of hanging.
TEST(GuiRequests, CallsRunOnTheGuiThreadInOrderAndAbandonLetsAWaitingWorkerGo) {
    QStringList seen; // touched on the GUI thread only
    QObject gui;
    const Tavrel::GuiRequests requests(&gui);
    std::atomic<int> answer{0};
    std::atomic<bool> goOn{false};
    std::atomic<bool> asking{false};
    std::atomic<bool> answered{true};
    QThread* worker = QThread::create([&] {
        requests.Tell([&] { seen << QStringLiteral("told"); });
        answer = requests.Ask<int>(
            [&] {
                seen << QStringLiteral("asked");
                return QThread::currentThread() == gui.thread() ? 1 : 2;
            },
            -1);
        while (!goOn)
            QThread::yieldCurrentThread();
        asking = true;
        answered = requests.Run([&] { seen << QStringLiteral("never"); });
    });
    worker->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer != 0; }, 60000));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(seen, (QStringList{"told", "asked"}));

    // No events run from here on: only Abandon can end the worker's wait.
    goOn = true;
    ASSERT_TRUE(Testing::PollUntil([&] { return bool(asking); }, 60000));
    requests.Abandon();
    EXPECT_TRUE(worker->wait(60000));
    EXPECT_FALSE(answered);
    EXPECT_EQ(seen, (QStringList{"told", "asked"}));
    delete worker;
}

// An answer the GUI side gives later, from its own event loop (as the rich editor answers),
// reaches the worker; the GUI thread goes on meanwhile.
TEST(GuiRequests, AnAnswerGivenLaterFromTheGuiLoopReachesTheWorker) {
    QObject gui;
    const Tavrel::GuiRequests requests(&gui);
    std::atomic<int> answer{0};
    std::atomic<bool> started{false};
    std::function<void(int)> reply; // set and used on the GUI thread only
    QThread* worker = QThread::create([&] {
        answer = requests.AskUntilDone<int>(
            [&](std::function<void(int)> give) {
                reply = std::move(give);
                started = true;
            },
            -1);
    });
    worker->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(started); }, 60000));
    EXPECT_EQ(answer, 0) << "the worker waits for the answer, not for the call";
    reply(7);
    EXPECT_TRUE(worker->wait(60000));
    EXPECT_EQ(answer, 7);
    delete worker;
}
