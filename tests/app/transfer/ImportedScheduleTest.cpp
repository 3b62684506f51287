// An export brought back through the import window with the user's mouse and keys, then the real
// scheduler at the minute the templates were due: what was made here since the export stays and
// is sent, and an imported template goes out on its own schedule only.
#include "SchedulerWindowTest.h"

#include "app/templates/frmPubSchedule.h"
#include "app/transfer/frmPubImport.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/services/SignatureStore.h"
#include "mailcore/transfer/DataExport.h"
#include "mailcore/transfer/DataSets.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/support/PollWait.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class ImportedScheduleTest : public SchedulerWindowTest {};

TEST_F(ImportedScheduleTest, ANewerScheduledTemplateStaysListedAndCanBeStopped) {
    Save("Alpha");
    const QString source = NewFolder("export");
    QStringList rows;
    for (const Mailcore::DataSet& set : Mailcore::DataSets::Rows())
        rows << set.Caption;
    ASSERT_EQ(Mailcore::DataExport(data).Run(source, rows).MessageKey, "EXPORT_SUCC");
    Save("Delta");

    Tavrel::frmPubImport import(data);
    import.show();
    folders.push_back(source);
    import.sbtOpen()->click();
    answers.push_back(Platform::MessageBoxSeam::Answer::Yes);
    Key(&import, Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !import.Importing(); }, 60000));
    ASSERT_EQ(TakeBoxes(), (QStringList{"REPLACE_DATA", "IMPORT_SUCC"}));
    EXPECT_EQ(Read(data.psTemplatesFile), "Alpha\r\nDelta\r\n");

    Testing::FakeMainWindow main;
    Tavrel::frmPubSchedule editor(main, data.psTemplatesPath, data.psTemplatesFile, {});
    editor.show();
    QListWidget* templates = editor.lstTemp();
    const QList<QListWidgetItem*> delta = templates->findItems("Delta", Qt::MatchExactly);
    ASSERT_EQ(delta.size(), 1);
    QTest::mouseClick(templates->viewport(), Qt::LeftButton, {},
                      templates->visualItemRect(delta.first()).center());
    ASSERT_EQ(editor.lstSche()->count(), 1);
    EXPECT_EQ(editor.lstSche()->item(0)->text(), Mailcore::ScheduleEntry::Daily(Due));
    answers.push_back(Platform::MessageBoxSeam::Answer::Yes);
    QTest::keyClick(editor.lstSche(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(TakeBoxes(), QStringList{"CLS_SCHE_PROMPT"});
    EXPECT_FALSE(QFileInfo::exists(data.psTemplatesPath + "/sche_Delta.dll"));
    editor.close();

    // Both were due at 09:00: once Alpha's run has ended and the queue is empty, a schedule
    // left for Delta would have sent it in the same run.
    StartScheduler("tavrels-import");
    ASSERT_TRUE(Testing::PollUntil(
        [&] {
            return !server.messages().isEmpty() && Log().contains("End: ") &&
                   Read(data.QueuesFile).isEmpty();
        },
        90000, 100))
        << Log().toStdString();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().rcptTos, QStringList{"alpha@example.org"});
    EXPECT_FALSE(Log().contains("Delta")) << Log().toStdString();
}

// Made after the export: a signature, log lines and a scheduled template, and a schedule for a
// template the export holds without one. All kept but that schedule: the imported template
// replaces the local one whole, so the scheduler sends only the newer template.
TEST_F(ImportedScheduleTest, WhatWasMadeSinceTheExportStaysAndTheImportedTemplateSendsOnNone) {
    const Mailcore::SendLog log(Mailcore::SendLog::PathFor(data.psLogsPath, day));
    log.Append("Notice: ", "logged before the export");
    Save("Alpha", false);
    const QString source = NewFolder("export");
    QStringList rows;
    for (const Mailcore::DataSet& set : Mailcore::DataSets::Rows())
        rows << set.Caption;
    ASSERT_EQ(Mailcore::DataExport(data).Run(source, rows).MessageKey, "EXPORT_SUCC");
    Save("Alpha");
    Save("Delta");
    const Mailcore::SignatureStore signs(data.psSignsPath, data.psSignsFile);
    ASSERT_TRUE(signs.SaveSignature("A", {}, "three", "Third signature", {}));
    log.Append("Notice: ", "logged after the export");

    Tavrel::frmPubImport import(data);
    import.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&import));
    folders.push_back(source);
    QTest::mouseClick(import.sbtOpen(), Qt::LeftButton);
    answers.push_back(Platform::MessageBoxSeam::Answer::Yes);
    Key(&import, Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !import.Importing(); }, 60000));
    ASSERT_EQ(TakeBoxes(), (QStringList{"REPLACE_DATA", "IMPORT_SUCC"}));
    import.close();

    EXPECT_EQ(signs.LoadSignatureList({}).Names, QStringList{"three"});
    EXPECT_EQ(signs.Text("three"), "Third signature");
    EXPECT_EQ(Log().count("logged before the export"), 1) << Log().toStdString();
    EXPECT_EQ(Log().count("logged after the export"), 1) << Log().toStdString();
    EXPECT_EQ(Read(data.psTemplatesFile), "Alpha\r\nDelta\r\n");
    EXPECT_TRUE(QFileInfo::exists(data.psTemplatesPath + "/sche_Delta.dll"));
    EXPECT_FALSE(QFileInfo::exists(data.psTemplatesPath + "/sche_Alpha.dll"));

    StartScheduler("tavrels-import");
    ASSERT_TRUE(Testing::PollUntil(
        [&] {
            return !server.messages().isEmpty() && Log().contains("End: ") &&
                   Read(data.QueuesFile).isEmpty();
        },
        90000, 100))
        << Log().toStdString();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().rcptTos, QStringList{"delta@example.org"});
    EXPECT_FALSE(Log().contains("Alpha")) << Log().toStdString();
}

} // namespace
