// Queued templates renamed and deleted in Tools > Templates Manager with the user's mouse and
// keys while the real scheduler's run holds the queue it read: that run logs both old names as
// gone, and the next one sends the renamed template once, under its new name.
#include "../transfer/SchedulerWindowTest.h"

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

} // namespace
