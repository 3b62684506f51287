// Queued templates renamed and deleted in Tools > Templates Manager with the user's mouse and
// keys while the real scheduler's run holds the queue it read, or while it sends them one by
// one: no recipient gets a second mail, and the log says what became of each run.
#include "../transfer/SchedulerWindowTest.h"

#include "mailcore/schedule/QueuedRunJournals.h"
#include "mailcore/schedule/SendQueue.h"
#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateStore.h"

#include "app/templates/frmPubTemplates.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderLock.h"
#include "platform/ui/InputBoxSeam.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/support/KillPoints.h"
#include "tests/support/PollWait.h"
#include "tests/support/TableShard.h"
#include "tests/support/peers/MimeReader.h"

#include <QJsonObject>
#include <QListWidget>
#include <QTest>

#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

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

    // The scheduler's default account is the peer, one recipient after the other at once.
    void SendThrough(const Peers::SmtpServer& peer) {
        const QString line = Peers::PlainAccountLine(peer.port());
        WriteFile(data.psSMTPFile, line.toUtf8() + "\r\n");
        Platform::IniFile::Write(data.psOptionsFile, "SMTP Account", "Default", line);
        Platform::IniFile::Write(data.psOptionsFile, "Other", "OBO Interval", "0");
    }

    // Waits until the server holds its next chosen message: the run is in the middle of it.
    static std::function<bool()> HeldInTurn(const Peers::SmtpServer& peer) {
        return [&peer, holds = 0]() mutable {
            if (!Testing::PollUntil([&] { return peer.arrived() > holds; }, Testing::BusyMachineMs,
                                    10))
                return false;
            ++holds;
            return true;
        };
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
            return !server.messages().isEmpty() && Log().count("End: ") >= 2 &&
                   Read(data.QueuesFile).isEmpty();
        },
        90000, 100))
        << Log().toStdString();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1) << Log().toStdString();
    EXPECT_EQ(mails.first().rcptTos, QStringList{"alpha@example.org"});
    const QJsonObject read = Peers::MimeReader::readBytes(mails.first().data);
    EXPECT_EQ(read["headers"].toObject()["subject"].toString(), "Alpha");
    // The run was at Alpha when it was renamed; Beta, deleted with its queue line before the
    // run came to it, is not looked for: another template may stand under its name by then.
    EXPECT_EQ(Log().count("\"Alpha\" no longer exists"), 1) << Log().toStdString();
    EXPECT_EQ(Log().count("\"Beta\""), 0) << Log().toStdString();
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
    SendThrough(peer);
    StartScheduler("tavrels-follows");
    const auto sentTo = [&](const QString& name) {
        int n = 0;
        for (const QString& to : Received(peer).keys())
            n += to.startsWith(name.toLower() + u'-');
        return n;
    };
    const auto nextHeld = HeldInTurn(peer);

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
            [&] { return Log().count("End: ") >= blocks && queue.Names() == QStringList(); },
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

namespace {

// The plan of one round: where the server holds the run, and what is done there.
struct KillRound {
    QString prefix;     // of the round's recipients
    QList<int> holds;   // after so many of its mails, in order
    QList<int> renames; // the points a rename is killed at, one a hold after the first
    QList<int> deletes; // the same for a delete, after the renames
};

// A folder like the test's, where a rename and a delete are counted and tried: a queued,
// one-by-one template whose run has a journal.
class ScratchFolder {
public:
    ScratchFolder() : paths(Mailcore::DataPaths::FromRoot(dir.path())) {
        QDir().mkpath(paths.psTemplatesPath);
        QDir().mkpath(Mailcore::QueuedRunJournals(paths.DataPath).Folder().Path());
    }
    Mailcore::TemplateStore Store() const {
        return {paths.psTemplatesPath, paths.psTemplatesFile, paths.QueuesFile};
    }
    // A template of the name, queued, with a run going on; warmed up by one rename, so that
    // every lock file is there as in the test's folder.
    void Template(const QString& name) const {
        Mailcore::TemplateData t;
        t.To = "a@example.org";
        t.Content = "Hello";
        t.OneByOne = true;
        ASSERT_TRUE(Mailcore::TemplateWriter(paths.psTemplatesPath).Write("warm", t).Written);
        Mailcore::SendQueue(paths.QueuesFile).Add("warm");
        ASSERT_EQ(Store().Rename("warm", name), std::nullopt);
        const auto head = Platform::IniFile::Load(paths.psTemplatesPath + "/head_" + name + ".dll");
        ASSERT_TRUE(head);
        QFile run(
            Mailcore::QueuedRunJournals(paths.DataPath).PathOf(Mailcore::TemplateId::Of(*head)));
        ASSERT_TRUE(run.open(QIODevice::WriteOnly));
    }
    bool Has(const QString& name) const {
        Platform::AtomicFileGroup::Recover(paths.psTemplatesPath);
        return QFileInfo::exists(paths.psTemplatesPath + "/head_" + name + ".dll");
    }

    QTemporaryDir dir;
    Mailcore::DataPaths paths;
};

} // namespace

// kill -9 at every point where a rename or a delete of a template changes a file, while the real
// scheduler sends that template one by one to 300 recipients; and a rename made by another
// program, which moves the files and rewrites the list and the queue. The points are spread over
// the rounds, a round's renames and deletes each at a hold of the server in the middle of the
// run. Nobody gets a second mail; nobody is left without one unless the log says the template
// was deleted; and the template is whole at the end, under one name, or gone with its list line,
// queue line and journal.
TEST_F(QueuedTemplatesTest, ARenameOrDeleteKilledAnywhereLeavesTheTemplateAndItsRunWhole) {
    constexpr int Count = 300;
    const quint32 seed = TestSeed();
    SCOPED_TRACE("CORVIMO_TEST_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    // The points, counted and judged on a folder of their own.
    int renameCalls = 0;
    {
        const ScratchFolder scratch;
        scratch.Template("One");
        renameCalls =
            Testing::RunKilledAt([&] { scratch.Store().Rename("One", "Two"); }, 0).changes;
    }
    int deleteCalls = 0;
    {
        const ScratchFolder scratch;
        scratch.Template("One");
        deleteCalls = Testing::RunKilledAt([&] { scratch.Store().Delete("One"); }, 0).changes;
    }
    ASSERT_GT(renameCalls, 3);
    ASSERT_GT(deleteCalls, 3);
    // A delete killed once its journal is written is completed, and ends its run: each such
    // point gets a round of its own, the last delete of it.
    QList<int> keeping, ending;
    for (int point = 1; point <= deleteCalls; ++point) {
        const ScratchFolder scratch;
        scratch.Template("One");
        ASSERT_TRUE(Testing::RunKilledAt([&] { scratch.Store().Delete("One"); }, point).killed);
        (scratch.Has("One") ? keeping : ending) << point;
    }
    const int rounds = std::max<int>(10, ending.size());
    std::cout << "[   PLAN   ] " << renameCalls << " rename points, " << deleteCalls
              << " delete points (" << ending.size() << " end the run), " << rounds << " rounds"
              << std::endl;
    QList<KillRound> plan(rounds);
    for (int point = 1; point <= renameCalls; ++point)
        plan[(point - 1) % rounds].renames << point;
    for (int i = 0; i < keeping.size(); ++i)
        plan[i % rounds].deletes << keeping[i];
    for (int i = 0; i < ending.size(); ++i)
        plan[i].deletes << ending[i];
    QStringList held;
    for (int r = 0; r < rounds; ++r) {
        KillRound& round = plan[r];
        round.prefix = QStringLiteral("k%1-").arg(r + 1);
        // The other program's rename first, then the killed renames and deletes.
        const int actions = 1 + round.renames.size() + round.deletes.size();
        std::set<int> at;
        std::uniform_int_distribution<int> after(1, Count - 1);
        while (int(at.size()) < actions)
            at.insert(after(random));
        round.holds = QList<int>(at.cbegin(), at.cend());
        for (const int n : round.holds)
            held << QStringLiteral("%1%2@example.org").arg(round.prefix).arg(n + 1);
    }

    Peers::SmtpServer peer({.holdFor = held});
    ASSERT_TRUE(peer.isRunning());
    SendThrough(peer);
    StartScheduler("tavrels-killed");
    const auto nextHeld = HeldInTurn(peer);
    const Mailcore::TemplateStore store(data.psTemplatesPath, data.psTemplatesFile,
                                        data.QueuesFile);
    const Mailcore::SendQueue queue(data.QueuesFile);
    const Mailcore::QueuedRunJournals journals(data.DataPath);
    const QString templates = data.psTemplatesPath + u'/';
    int blocks = 0;
    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    for (int r = 0; r < rounds; ++r) {
        if (!shard.Takes(r))
            continue;
        const KillRound& round = plan[r];
        std::ostringstream trace;
        trace << "round " << r + 1 << ": renames killed at";
        for (const int p : round.renames)
            trace << ' ' << p;
        trace << ", deletes at";
        for (const int p : round.deletes)
            trace << ' ' << p;
        SCOPED_TRACE(trace.str());
        // Each of the round's names in turn; the one the template has now, once a change cut
        // short is completed or undone.
        QStringList names{QStringLiteral("Run%1").arg(r + 1)};
        const auto current = [&] {
            Platform::AtomicFileGroup::Recover(data.psTemplatesPath);
            for (const QString& name : names)
                if (QFileInfo::exists(templates + "head_" + name + ".dll"))
                    return name;
            return QString();
        };
        SaveOneByOne(names.first(), round.prefix, Count);
        const auto head = Platform::IniFile::Load(templates + "head_" + names.first() + ".dll");
        ASSERT_TRUE(head);
        const QString run = journals.PathOf(Mailcore::TemplateId::Of(*head));
        queue.Add(names.first());

        // Another program renames it: files moved, list and queue written anew.
        ASSERT_TRUE(nextHeld()) << Log().toStdString();
        names << names.first() + "-moved";
        for (const char* prefix : {"head_", "content_"})
            ASSERT_TRUE(QFile::rename(templates + prefix + names[0] + ".dll",
                                      templates + prefix + names[1] + ".dll"));
        WriteFile(data.psTemplatesFile, Read(data.psTemplatesFile)
                                            .replace(QByteArray(names[0].toUtf8() + "\r"),
                                                     QByteArray(names[1].toUtf8() + "\r")));
        WriteFile(data.QueuesFile, Read(data.QueuesFile)
                                       .replace(QByteArray(names[0].toUtf8() + "\r"),
                                                QByteArray(names[1].toUtf8() + "\r")));
        peer.release();
        for (const int point : round.renames) {
            ASSERT_TRUE(nextHeld()) << Log().toStdString();
            const QString from = current();
            ASSERT_FALSE(from.isEmpty());
            names << QStringLiteral("Run%1-%2").arg(r + 1).arg(point);
            EXPECT_TRUE(
                Testing::RunKilledAt([&] { store.Rename(from, names.last()); }, point).killed);
            peer.release();
        }
        for (const int point : round.deletes) {
            ASSERT_TRUE(nextHeld()) << Log().toStdString();
            const QString name = current();
            ASSERT_FALSE(name.isEmpty());
            EXPECT_TRUE(Testing::RunKilledAt([&] { store.Delete(name); }, point).killed);
            peer.release();
            if (current().isEmpty())
                break;
        }
        ++blocks;
        ASSERT_TRUE(Testing::PollUntil(
            [&] { return Log().count("End: ") >= blocks && queue.Names() == QStringList(); },
            Testing::BusyMachineMs, 50))
            << Log().toStdString();

        const QMap<QString, int> received = Received(peer);
        int mailed = 0;
        for (auto it = received.cbegin(); it != received.cend(); ++it) {
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
            mailed += it.key().startsWith(round.prefix);
        }
        const QString name = current();
        const QString log = Log();
        std::cout << "[  ROUND   ] " << trace.str() << ": "
                  << (name.isEmpty() ? std::string("deleted") : name.toStdString()) << ", "
                  << mailed << " mailed" << std::endl;
        if (name.isEmpty()) {
            // Gone whole: files, list line, queue line and journal.
            for (const QString& gone : names)
                for (const char* prefix : {"head_", "content_"})
                    EXPECT_FALSE(QFileInfo::exists(templates + prefix + gone + ".dll")) << prefix;
            EXPECT_FALSE(Read(data.psTemplatesFile).contains(names.first().toUtf8()));
            EXPECT_FALSE(QFileInfo::exists(run));
            if (mailed < Count)
                EXPECT_TRUE(log.contains(QStringLiteral("was deleted while it was sent")))
                    << log.toStdString();
        } else {
            EXPECT_EQ(mailed, Count) << name.toStdString() << '\n' << log.toStdString();
            EXPECT_TRUE(QFileInfo::exists(templates + "content_" + name + ".dll"));
            EXPECT_TRUE(Read(data.psTemplatesFile).contains(QByteArray(name.toUtf8() + "\r\n")));
            ASSERT_EQ(store.Delete(name), std::nullopt); // out of the next rounds' way
        }
        EXPECT_FALSE(log.contains("Error: ")) << log.toStdString();
    }
}
