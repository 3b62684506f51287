// Queued templates renamed and deleted in Tools > Templates Manager with the user's mouse and
// keys while the real scheduler's run holds the queue it read, or while it sends them one by
// one: no recipient gets a second mail, and the log says what became of each run.
#include "../transfer/SchedulerWindowTest.h"

#include "mailcore/schedule/QueuedRunJournals.h"

#include "app/templates/frmPubTemplates.h"
#include "platform/files/FolderLock.h"
#include "platform/ui/InputBoxSeam.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/MimeReader.h"

#include <QJsonObject>
#include <QListWidget>
#include <QTest>

#include <optional>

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

// The scheduler sends a template one by one while the user renames it, then deletes the next
// one: the renamed run goes on and ends under the new name, the deleted one ends after the
// message in hand; nothing is left queued or journalled that a later run would send again.
TEST_F(QueuedTemplatesTest, ARunFollowsARenameAndEndsAtADeleteMailingNobodyTwice) {
    // A slow server: the run is still sending when the user acts.
    Peers::SmtpServer slow({.dataDelayMs = 150});
    ASSERT_TRUE(slow.isRunning());
    const QString line = Peers::PlainAccountLine(slow.port());
    WriteFile(data.psSMTPFile, line.toUtf8() + "\r\n");
    Platform::IniFile::Write(data.psOptionsFile, "SMTP Account", "Default", line);
    Platform::IniFile::Write(data.psOptionsFile, "Other", "OBO Interval", "0");
    constexpr int Count = 20;
    SaveOneByOne("Alpha", "a", Count);
    SaveOneByOne("Beta", "b", Count);
    WriteFile(data.QueuesFile, "Alpha\r\nBeta\r\n");
    StartScheduler("tavrels-follows");

    Testing::FakeMainWindow main;
    main.macrosTag = "M";
    Tavrel::frmPubTemplates manager(main, data.psTemplatesPath, data.psTemplatesFile,
                                    data.QueuesFile);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    QListWidget* list = manager.lst(1);
    const auto sentTo = [&](const QString& prefix) {
        int n = 0;
        for (const QString& to : Received(slow).keys())
            n += to.startsWith(prefix);
        return n;
    };
    ASSERT_TRUE(Testing::PollUntil([&] { return sentTo("a") >= 4; }, 90000, 10));
    Platform::InputBoxSeam::SetHandler(
        [](const QString&, const QString&, const QString&) { return QStringLiteral("Gamma"); });
    ClickRow(list, "Alpha");
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_LT(sentTo("a"), Count) << "the run ended before the rename";
    EXPECT_EQ(Read(data.QueuesFile), "Gamma\r\nBeta\r\n");

    ASSERT_TRUE(Testing::PollUntil([&] { return sentTo("b") >= 3; }, 90000, 10));
    ClickRow(list, "Beta");
    answers.push_back(Platform::MessageBoxSeam::Answer::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(TakeBoxes(), QStringList{"DEL_TEMP_PROMPT"});
    ASSERT_LT(sentTo("b"), Count) << "the run ended before the delete";
    manager.close();

    ASSERT_TRUE(Testing::PollUntil([&] { return Log().count("End: ") >= 2; }, 90000, 50))
        << Log().toStdString();
    // A later run comes and finds nothing of them: a template queued now is all it sends.
    Save("Delta", false);
    WriteFile(data.QueuesFile, "Delta\r\n");
    ASSERT_TRUE(
        Testing::PollUntil([&] { return Received(slow).contains("delta@example.org"); }, 90000, 50))
        << Log().toStdString();
    ASSERT_TRUE(Testing::PollUntil([&] { return Read(data.QueuesFile).isEmpty(); }, 30000, 50));

    const QMap<QString, int> received = Received(slow);
    for (auto it = received.cbegin(); it != received.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(sentTo("a"), Count);
    EXPECT_LT(sentTo("b"), Count);
    const QString log = Log();
    EXPECT_EQ(log.count("\"Alpha\" was renamed \"Gamma\" while it was sent"), 1)
        << log.toStdString();
    EXPECT_EQ(log.count("\"Beta\" was deleted while it was sent"), 1) << log.toStdString();
    EXPECT_TRUE(Mailcore::QueuedRunJournals(data.DataPath).Folder().Journals().isEmpty());
}

} // namespace
