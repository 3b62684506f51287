// The main window's command queue: a command waiting for its answer holds the ones given after
// it, an exit's questions keep answers back, and an exit drops what is owed without running it.
#include "app/shell/CommandQueue.h"

#include <QTest>

#include <gtest/gtest.h>

using Tavrel::CommandQueue;
using Kind = CommandQueue::Kind;

// A send that waits for the page: Open and Insert given meanwhile run after its answer, in the
// order given, and what is given after that runs at once again.
TEST(CommandQueue, CommandsGivenWhileOneWaitsRunAfterItsAnswerInOrder) {
    CommandQueue queue;
    QStringList ran;
    quint64 send = 0;
    EXPECT_TRUE(queue.Run(Kind::Send, [&] { send = queue.Hold(Kind::Send, "Alpha"); }));
    EXPECT_FALSE(queue.Run(Kind::Edit, [&] { ran << "open"; }));
    EXPECT_FALSE(queue.Run(Kind::Edit, [&] { ran << "insert"; }));
    EXPECT_TRUE(queue.Busy());
    EXPECT_TRUE(queue.SendOwed());
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());

    queue.Answer(send, [&] { ran << "sent"; });
    EXPECT_EQ(ran, QStringList{"sent"}); // the rest from the event loop, not inside the answer
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.Idle(); }, 5000));
    EXPECT_EQ(ran, (QStringList{"sent", "open", "insert"}));
    EXPECT_FALSE(queue.SendOwed());
    EXPECT_TRUE(queue.Run(Kind::Edit, [&] { ran << "new"; }));
    EXPECT_EQ(ran.last(), "new");
}

// An answer that comes while the exit asks waits for the questions; the answer No lets it go
// on, an exit drops it and what waits, naming the sends, and a late answer then reaches no one.
TEST(CommandQueue, AnExitKeepsTheAnswerWhileItAsksAndDropsWhatIsOwed) {
    for (const bool exits : {false, true}) {
        SCOPED_TRACE(exits ? "exits" : "stays");
        CommandQueue queue;
        QStringList ran;
        const quint64 send = queue.Hold(Kind::Send, "Alpha");
        queue.Run(
            Kind::Send, [&] { ran << "second send"; }, "Beta");
        QStringList dropped;
        {
            const CommandQueue::Pause asking(queue);
            queue.Answer(send, [&] { ran << "sent"; });
            EXPECT_TRUE(ran.isEmpty());
            if (exits)
                dropped = queue.Drop();
        }
        queue.Answer(send, [&] { ran << "late"; });
        QCoreApplication::processEvents();
        EXPECT_EQ(dropped, exits ? (QStringList{"Alpha", "Beta"}) : QStringList());
        EXPECT_EQ(ran, exits ? QStringList() : (QStringList{"sent", "second send"}));
        EXPECT_TRUE(queue.Idle());
    }
}

// A save given behind a waiting send asks at once, so its answer is of its moment, but uses it
// only in its turn: answered early it waits for the send; answered late it holds what follows.
TEST(CommandQueue, ACommandGivenBehindOthersAsksNowAndAnswersInItsTurn) {
    for (const bool answeredEarly : {true, false}) {
        SCOPED_TRACE(answeredEarly ? "answered before its turn" : "answered after its turn");
        CommandQueue queue;
        QStringList ran;
        const quint64 send = queue.Hold(Kind::Send, "Alpha");
        queue.Run(Kind::Edit, [&] { ran << "open"; });
        const quint64 save = queue.Hold(Kind::Edit);
        queue.Run(Kind::Edit, [&] { ran << "new"; });
        EXPECT_TRUE(queue.Holds(save));
        if (answeredEarly) {
            queue.Answer(save, [&] { ran << "saved"; });
            EXPECT_FALSE(queue.Holds(save));
            QCoreApplication::processEvents();
            EXPECT_TRUE(ran.isEmpty());
        }
        queue.Answer(send, [&] { ran << "sent"; });
        if (!answeredEarly) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
            QCoreApplication::processEvents();
            EXPECT_EQ(ran, (QStringList{"sent", "open"}));
            EXPECT_TRUE(queue.Busy());
            queue.Answer(save, [&] { ran << "saved"; });
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return queue.Idle(); }, 5000));
        EXPECT_EQ(ran, (QStringList{"sent", "open", "saved", "new"}));
    }
}
