// Queued templates renamed and deleted in Tools > Templates Manager with the user's mouse and
// keys while the real scheduler's run holds the queue it read, or while it sends them one by
// one: no recipient gets a second mail, and the log says what became of each run.
#include "../transfer/SchedulerWindowTest.h"

#include "mailcore/schedule/QueuedRunJournals.h"
#include "mailcore/schedule/SendQueue.h"

#include "app/templates/frmPubTemplates.h"
#include "platform/files/FolderLock.h"
#include "platform/ui/InputBoxSeam.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/support/PollWait.h"
#include "tests/support/TableShard.h"
#include "tests/support/peers/MimeReader.h"

#include <QJsonObject>
#include <QListWidget>
#include <QTest>

#include <iostream>
#include <optional>
#include <random>

namespace {

class QueuedTemplatesTest : public SchedulerWindowTest {
protected:
    void TearDown() override {
        Platform::InputBoxSeam::SetHandler({});
        SchedulerWindowTest::TearDown();
    }

    // A one-by-one template to count recipients prefix1@example.org and on.
    void SaveOneByOne(const QString& name, const QString& prefix, int count) {
        Mailcore::TemplateData t;
        t.Account = "desk@example.org";
        QStringList to;
        for (int i = 1; i <= count; ++i)
            to << QStringLiteral("%1%2@example.org").arg(prefix).arg(i);
        t.To = to.join(", ");
        t.Subject = name;
        t.Content = "Hello";
        t.PlainText = true;
        t.ActualDate = true;
        t.OneByOne = true;
        ASSERT_TRUE(Mailcore::TemplateWriter(data.psTemplatesPath).Write(name, t).Written);
    }

    // How many mails each recipient got.
    static QMap<QString, int> Received(const Peers::SmtpServer& peer) {
        QMap<QString, int> received;
        for (const Peers::ReceivedMail& mail : peer.messages())
            for (const QString& to : mail.rcptTos)
                ++received[to];
        return received;
    }

    static void ClickRow(QListWidget* list, const QString& name) {
        const QList<QListWidgetItem*> rows = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(rows.first()).center());
    }
};

TEST_F(QueuedTemplatesTest, ARenamedTemplateIsSentOnceUnderItsNewNameAndADeletedOneIsGone) {
    Save("Alpha", false);
    Save("Beta", false);
    WriteFile(data.QueuesFile, "Alpha\r\nBeta\r\n"); // both fell due
    // Held as a save in the window holds it: the run that read the queue waits at its first
    // template until the user is done.
    std::optional<Platform::FolderLock> saving(std::in_place, data.psTemplatesPath);
    ASSERT_TRUE(saving->IsHeld());
    StartScheduler("tavrels-queued");
    ASSERT_TRUE(Testing::PollUntil([&] { return Log().contains("Begin: "); }, 60000, 50));

    Testing::FakeMainWindow main;
    main.macrosTag = "M";
    Tavrel::frmPubTemplates manager(main, data.psTemplatesPath, data.psTemplatesFile,
                                    data.QueuesFile);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    QListWidget* list = manager.lst(1);
    Platform::InputBoxSeam::SetHandler(
        [](const QString&, const QString&, const QString&) { return QStringLiteral("Gamma"); });
    ClickRow(list, "Alpha");
    QTest::keyClick(list, Qt::Key_F2);
    ClickRow(list, "Beta");
    answers.push_back(Platform::MessageBoxSeam::Answer::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(TakeBoxes(), QStringList{"DEL_TEMP_PROMPT"});
    EXPECT_EQ(Read(data.psTemplatesFile), "Gamma\r\n");
    EXPECT_EQ(Read(data.QueuesFile), "Gamma\r\n");
    manager.close();
    saving.reset();

    ASSERT_TRUE(Testing::PollUntil(
        [&] {
            return !server.messages().isEmpty() && Log().count("End: ") >= 3 &&
                   Read(data.QueuesFile).isEmpty();
        },
        90000, 100))
        << Log().toStdString();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1) << Log().toStdString();
    EXPECT_EQ(mails.first().rcptTos, QStringList{"alpha@example.org"});
    const QJsonObject read = Peers::MimeReader::readBytes(mails.first().data);
    EXPECT_EQ(read["headers"].toObject()["subject"].toString(), "Alpha");
    for (const char* gone : {"\"Alpha\" no longer exists", "\"Beta\" no longer exists"})
        EXPECT_EQ(Log().count(gone), 1) << gone << '\n' << Log().toStdString();
    EXPECT_FALSE(Log().contains("not valid")) << Log().toStdString();
}

// The seed of a test's random choices: CORVIMO_TEST_SEED to run a failed choice again, else a
// new one. Printed, so that a failure can be run again.
quint32 TestSeed() {
    bool given = false;
    const quint32 seed = qEnvironmentVariable("CORVIMO_TEST_SEED").toUInt(&given);
    const quint32 used = given ? seed : std::random_device()();
    std::cout << "[   SEED   ] CORVIMO_TEST_SEED=" << used << std::endl;
    return used;
}

// The scheduler sends templates one by one while the user renames one after a random number of
// mails, then deletes the next after another, round after round: each renamed run goes on and
// ends under its new name, each deleted one ends after the message in hand; no recipient gets a
// second mail, in that run or a later one, and the log says what became of each run. The server
// holds the message after the chosen number, so the user acts in the middle of the run however
// fast it goes.
TEST_F(QueuedTemplatesTest, RunsFollowRenamesAndEndAtDeletesMailingNobodyTwice) {
    constexpr int Count = 300;
    constexpr int Rounds = 5;
    const quint32 seed = TestSeed();
    SCOPED_TRACE("CORVIMO_TEST_SEED=" + std::to_string(seed));
    struct Round {
        QString alpha, gamma, beta; // renamed alpha to gamma; beta deleted
        int renamedAfter = 0, deletedAfter = 0;
        QString Address(const QString& name, int i) const {
            return QStringLiteral("%1-%2@example.org").arg(name.toLower()).arg(i);
        }
    };
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> after(1, Count - 1);
    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    QList<Round> rounds;
    QStringList held;
    for (int k = 1; k <= Rounds; ++k) {
        const int renamedAfter = after(random);
        const int deletedAfter = after(random); // drawn for every round: a part picks the same
        if (!shard.Takes(k - 1))
            continue;
        const Round round{"Alpha" + QString::number(k), "Gamma" + QString::number(k),
                          "Beta" + QString::number(k), renamedAfter, deletedAfter};
        held << round.Address(round.alpha, renamedAfter + 1)
             << round.Address(round.beta, deletedAfter + 1);
        rounds << round;
    }
    ASSERT_FALSE(rounds.isEmpty());
    Peers::SmtpServer peer({.holdFor = held});
    ASSERT_TRUE(peer.isRunning());
    const QString line = Peers::PlainAccountLine(peer.port());
    WriteFile(data.psSMTPFile, line.toUtf8() + "\r\n");
    Platform::IniFile::Write(data.psOptionsFile, "SMTP Account", "Default", line);
    Platform::IniFile::Write(data.psOptionsFile, "Other", "OBO Interval", "0");
    StartScheduler("tavrels-follows");
    const auto sentTo = [&](const QString& name) {
        int n = 0;
        for (const QString& to : Received(peer).keys())
            n += to.startsWith(name.toLower() + u'-');
        return n;
    };
    int holds = 0;
    // The server holds the next chosen message: the run is in the middle of it.
    const auto nextHeld = [&] {
        if (!Testing::PollUntil([&] { return peer.arrived() > holds; }, Testing::BusyMachineMs, 10))
            return false;
        ++holds;
        return true;
    };

    Testing::FakeMainWindow main;
    main.macrosTag = "M";
    int blocks = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.alpha.toStdString() + " renamed after " +
                     std::to_string(round.renamedAfter) + ", " + round.beta.toStdString() +
                     " deleted after " + std::to_string(round.deletedAfter));
        SaveOneByOne(round.alpha, round.alpha.toLower() + u'-', Count);
        SaveOneByOne(round.beta, round.beta.toLower() + u'-', Count);
        Tavrel::frmPubTemplates manager(main, data.psTemplatesPath, data.psTemplatesFile,
                                        data.QueuesFile);
        manager.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
        QListWidget* list = manager.lst(1);
        const Mailcore::SendQueue queue(data.QueuesFile);
        queue.Add(round.alpha);
        queue.Add(round.beta);

        ASSERT_TRUE(nextHeld()) << Log().toStdString();
        EXPECT_EQ(sentTo(round.alpha), round.renamedAfter);
        Platform::InputBoxSeam::SetHandler(
            [&](const QString&, const QString&, const QString&) { return round.gamma; });
        ClickRow(list, round.alpha);
        QTest::keyClick(list, Qt::Key_F2);
        EXPECT_EQ(queue.Names(), (QStringList{round.gamma, round.beta}));
        peer.release();

        ASSERT_TRUE(nextHeld()) << Log().toStdString();
        EXPECT_EQ(sentTo(round.gamma), 0);
        EXPECT_EQ(sentTo(round.alpha), Count);
        EXPECT_EQ(sentTo(round.beta), round.deletedAfter);
        ClickRow(list, round.beta);
        answers.push_back(Platform::MessageBoxSeam::Answer::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(TakeBoxes(), QStringList{"DEL_TEMP_PROMPT"});
        peer.release();
        manager.close();

        blocks += 2;
        ASSERT_TRUE(Testing::PollUntil(
            [&] { return Log().count("End: ") >= blocks && queue.Names().isEmpty(); },
            Testing::BusyMachineMs, 50))
            << Log().toStdString();
        EXPECT_EQ(sentTo(round.alpha), Count);
        EXPECT_EQ(sentTo(round.beta), round.deletedAfter + 1);
        const QString log = Log();
        EXPECT_EQ(log.count(QStringLiteral("Notice: \"%1\" was renamed \"%2\" while it was sent; "
                                           "the run goes on under the new name.")
                                .arg(round.alpha, round.gamma)),
                  1)
            << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("Notice: \"%1\" was deleted while it was sent; the run "
                                           "ends after the message in hand.")
                                .arg(round.beta)),
                  1)
            << log.toStdString();
    }

    // A later run comes and finds nothing of them: a template queued now is all it sends.
    Save("Delta", false);
    Mailcore::SendQueue(data.QueuesFile).Add("Delta");
    ASSERT_TRUE(Testing::PollUntil(
        [&] {
            return Received(peer).contains("delta@example.org") && Read(data.QueuesFile).isEmpty();
        },
        Testing::BusyMachineMs, 50))
        << Log().toStdString();
    const QMap<QString, int> received = Received(peer);
    for (auto it = received.cbegin(); it != received.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    int expected = 1;
    for (const Round& round : rounds)
        expected += Count + round.deletedAfter + 1;
    EXPECT_EQ(peer.messages().size(), expected);
    EXPECT_EQ(Log().count("End: "), blocks + 1) << Log().toStdString();
    EXPECT_FALSE(Log().contains("no longer exists")) << Log().toStdString();
    EXPECT_TRUE(Mailcore::QueuedRunJournals(data.DataPath).Folder().Journals().isEmpty());
}

} // namespace
