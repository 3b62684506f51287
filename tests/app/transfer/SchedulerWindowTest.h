#pragma once

#include "TransferWindowTest.h"

#include "mailcore/data/Options.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateUpgrade.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/ini/IniFile.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/SmtpServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

// A window test whose data folder the real scheduler then works on: a plain SMTP server as the
// default account, templates due daily at 09:00, and the built scheduler under a name of its
// own with its clock started ten seconds before 09:00 today, running ten times as fast unless
// told otherwise.
class SchedulerWindowTest : public TransferWindowTest {
protected:
    static constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
    static inline const QTime Due{9, 0};

    void SetUp() override {
        TransferWindowTest::SetUp();
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(CORVIMO_BIN_DIR "/tavrels")));
        ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(Faketime)));
        ASSERT_TRUE(server.isRunning());
        account = Peers::PlainAccountLine(server.port());
        WriteFile(data.psSMTPFile, account.toUtf8() + "\r\n");
        Platform::IniFile::Write(data.psOptionsFile, "SMTP Account", "Default", account);
        Platform::IniFile::Write(data.psOptionsFile, "Proxy Server", "Use", "False");
        Mailcore::Options::Shared().psSMTPOpt[0] = account;
        // As every start of the program leaves the data folder.
        ASSERT_TRUE(
            Mailcore::TemplateUpgrade(data.psTemplatesPath, data.psOptionsFile).UpgradeTemplates());
    }
    void TearDown() override {
        if (scheduler.state() != QProcess::NotRunning) {
            ::kill(pid_t(scheduler.processId()), SIGKILL);
            scheduler.waitForFinished(5000);
        }
        TransferWindowTest::TearDown();
    }

    // A template to name@example.org with the name as its subject, due daily at 09:00 unless
    // scheduled is false.
    void Save(const QString& name, bool scheduled = true) {
        Mailcore::TemplateData t;
        t.Account = "desk@example.org";
        t.To = name.toLower() + "@example.org";
        t.Subject = name;
        t.Content = "Hello from " + name;
        t.PlainText = true;
        t.ActualDate = true;
        ASSERT_TRUE(Mailcore::TemplateWriter(data.psTemplatesPath).Write(name, t).Written);
        if (scheduled)
            WriteFile(Mailcore::ScheduleEntry::FilePath(data.psTemplatesPath, name),
                      Mailcore::ScheduleEntry::Daily(Due).toUtf8() + "\r\n");
    }

    void StartScheduler(const QString& name, int speed = 10) {
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        const QString bin = home.path() + "/bin";
        QDir().mkpath(bin);
        ASSERT_TRUE(QFile::copy(built.filePath("tavrels"), bin + u'/' + name));
        ASSERT_TRUE(QFile::copy(built.filePath("tips.dll"), bin + "/tips.dll"));
        for (const QString& library : built.entryList({"*.so*"}, QDir::Files))
            QFile::link(built.filePath(library), bin + "/" + library);
        const QString runtime = home.path() + "/runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
        const QDateTime start(day, Due.addSecs(-10));
        env.insert("FAKETIME",
                   start.toString("@yyyy-MM-dd HH:mm:ss") + " x" + QString::number(speed));
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        env.remove("QT_QPA_PLATFORM");
        scheduler.setProcessEnvironment(env);
        scheduler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Peers::EndWithTest(scheduler);
        scheduler.start(bin + u'/' + name, {});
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
