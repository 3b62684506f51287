// An export made before a newer template with a schedule was saved here, brought back through the
// import window: both templates are listed, the newer one's schedule is cleared in the schedule
// editor with the user's mouse and keys, and the real scheduler, at the minute both were due,
// sends only the older one.
#include "TransferWindowTest.h"

#include "app/templates/frmPubSchedule.h"
#include "app/transfer/frmPubImport.h"
#include "mailcore/data/Options.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateWriter.h"
#include "mailcore/transfer/DataExport.h"
#include "mailcore/transfer/DataSets.h"
#include "platform/ini/IniFile.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/SmtpServer.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>

namespace {

constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
const QTime Due(9, 0);

class ImportedScheduleTest : public TransferWindowTest {
protected:
    void SetUp() override {
        TransferWindowTest::SetUp();
        ASSERT_TRUE(server.isRunning());
        account = Peers::PlainAccountLine(server.port());
        WriteFile(data.psSMTPFile, account.toUtf8() + "\r\n");
        Platform::IniFile::Write(data.psOptionsFile, "SMTP Account", "Default", account);
        Platform::IniFile::Write(data.psOptionsFile, "Proxy Server", "Use", "False");
        Mailcore::Options::Shared().psSMTPOpt[0] = account;
    }
    void TearDown() override {
        if (scheduler.state() != QProcess::NotRunning) {
            ::kill(pid_t(scheduler.processId()), SIGKILL);
            scheduler.waitForFinished(5000);
        }
        TransferWindowTest::TearDown();
    }

    // A template due daily at 09:00.
    void Save(const QString& name) {
        Mailcore::TemplateData t;
        t.Account = "desk@example.org";
        t.To = name.toLower() + "@example.org";
        t.Subject = name;
        t.Content = "Hello from " + name;
        t.PlainText = true;
        t.ActualDate = true;
        ASSERT_TRUE(Mailcore::TemplateWriter(data.psTemplatesPath).Write(name, t).Written);
        WriteFile(Mailcore::ScheduleEntry::FilePath(data.psTemplatesPath, name),
                  Mailcore::ScheduleEntry::Daily(Due).toUtf8() + "\r\n");
    }

    // The built scheduler under its own name, its clock started ten seconds before 09:00 today
    // and running ten times as fast.
    void StartScheduler() {
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        const QString bin = home.path() + "/bin";
        QDir().mkpath(bin);
        ASSERT_TRUE(QFile::copy(built.filePath("tavrels"), bin + "/tavrels-import"));
        ASSERT_TRUE(QFile::copy(built.filePath("tips.dll"), bin + "/tips.dll"));
        for (const QString& name : built.entryList({"*.so*"}, QDir::Files))
            QFile::link(built.filePath(name), bin + "/" + name);
        const QString runtime = home.path() + "/runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
        const QDateTime start(day, Due.addSecs(-10));
        env.insert("FAKETIME", start.toString("@yyyy-MM-dd HH:mm:ss") + " x10");
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        env.remove("QT_QPA_PLATFORM");
        scheduler.setProcessEnvironment(env);
        scheduler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Peers::EndWithTest(scheduler);
        scheduler.start(bin + "/tavrels-import", {});
        ASSERT_TRUE(scheduler.waitForStarted());
    }

    QString Log() const {
        return QString::fromUtf8(Read(Mailcore::SendLog::PathFor(data.psLogsPath, day)));
    }

    Peers::SmtpServer server;
    const QDate day = QDate::currentDate(); // the scheduler's, whatever the time of the test
    QString account;
    QProcess scheduler;
};

TEST_F(ImportedScheduleTest, ANewerScheduledTemplateStaysListedAndCanBeStopped) {
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(CORVIMO_BIN_DIR "/tavrels")));
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(Faketime)));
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
    StartScheduler();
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

} // namespace
