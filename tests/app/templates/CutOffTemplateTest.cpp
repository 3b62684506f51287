// A template save or rename of the main program killed before each of the calls by which it
// changes files, then the real scheduler started before the main program: it sends one save of
// the template whole (the head and the body of the same save, the one before the cut or the one
// after it), and a template renamed half way is sent under one of its names, never dropped.
// The scheduler runs with libfaketime at a hundred times the speed, so its minute timer ticks
// every 0.6 s; a copy under a name of its own runs, so nothing that ends programs by name ends
// it.
#include "mailcore/data/DataPaths.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/services/TemplateStore.h"
#include "mailcore/services/TemplateWriter.h"
#include "platform/ini/IniFile.h"
#include "tests/support/KillPoints.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace {

constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CutOffTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(Faketime)));
        ASSERT_TRUE(home.isValid());
        const QDir built(QStringLiteral(CORVIMO_BIN_DIR));
        QDir().mkpath(home.filePath("bin"));
        program = home.filePath("bin/tavrels-cut-off");
        ASSERT_TRUE(QFile::copy(built.filePath("tavrels"), program));
        ASSERT_TRUE(QFile::copy(built.filePath("tips.dll"), home.filePath("bin/tips.dll")));
        for (const QString& name : built.entryList({"*.so*"}, QDir::Files))
            QFile::link(built.filePath(name), home.filePath("bin/" + name));
        paths = Mailcore::DataPaths::FromRoot(home.filePath("data-home"));
        for (const QString& folder :
             {paths.DataPath, paths.psTemplatesPath, paths.psLogsPath, paths.psZipsPath})
            ASSERT_TRUE(QDir().mkpath(folder));
        QDir().mkpath(home.filePath("runtime"));
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString account = Peers::PlainAccountLine(server.port());
        WriteBytes(paths.psSMTPFile, account.toUtf8() + "\r\n");
        for (const auto& [section, key, value] :
             {std::tuple{"Proxy Server", "Use", QStringLiteral("False")},
              std::tuple{"Other", "OBO Interval", QStringLiteral("0")},
              std::tuple{"SMTP Account", "Default", account}})
            ASSERT_TRUE(Platform::IniFile::Write(paths.psOptionsFile, QLatin1String(section),
                                                 QLatin1String(key), value));
    }

    void TearDown() override { Stop(); }

    // A template whose recipient, subject and body all carry the tag.
    static Mailcore::TemplateData Data(const QString& tag) {
        Mailcore::TemplateData data;
        data.Account = "desk@example.org";
        data.ActualSender = true;
        data.Sender = "desk@example.org";
        data.ActualReply = true;
        data.To = "to-" + tag + "@example.org";
        data.Subject = "subject " + tag;
        data.Content = "body " + tag;
        data.ActualDate = true;
        data.PlainText = true;
        data.Encoding = "utf-8";
        data.MsgPriority = Mailcore::TemplateData::Priority::Normal;
        return data;
    }

    // Starts the scheduler with its clock at the given moment, waits until it has sent one
    // more message and emptied its queue, and asks it to end. The message read, or an empty object.
    QJsonObject SendFrom(const QDateTime& start) {
        const qsizetype sent = server.messages().size();
        auto tavrels = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home.filePath("data-home"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
        const qint64 offset = std::max<qint64>(0, QDateTime::currentDateTime().secsTo(start));
        env.insert("FAKETIME", QStringLiteral("+%1s x100").arg(offset));
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        env.remove("QT_QPA_PLATFORM");
        tavrels->setProcessEnvironment(env);
        tavrels->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Peers::EndWithTest(*tavrels);
        tavrels->start(program, {});
        if (!tavrels->waitForStarted())
            return {};
        running = std::move(tavrels);
        const bool done = Testing::PollUntil(
            [&] {
                return server.messages().size() > sent &&
                       ReadBytes(paths.QueuesFile).trimmed().isEmpty();
            },
            Testing::BusyMachineMs, 50);
        const bool ran = running->state() != QProcess::NotRunning;
        // Asked to end, it ends its run as it would at the main program's exit.
        ::kill(pid_t(running->processId()), SIGTERM);
        EXPECT_TRUE(running->waitForFinished(Testing::BusyMachineMs))
            << "the scheduler did not end when asked";
        Stop();
        EXPECT_TRUE(done) << "nothing sent; the log:\n"
                          << Logs().toStdString()
                          << "\nqueue: " << ReadBytes(paths.QueuesFile).toStdString()
                          << "\ntemplates: "
                          << QDir(paths.psTemplatesPath)
                                 .entryList(QDir::Files | QDir::Hidden)
                                 .join(u' ')
                                 .toStdString()
                          << "\nrunning: " << ran << " exit " << running->exitCode();
        return done ? Peers::MimeReader::readBytes(server.messages().constLast().data)
                    : QJsonObject();
    }

    void Stop() {
        if (!running || running->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(running->processId()), SIGKILL);
        running->waitForFinished(5000);
    }

    // The tags a mail carries in its recipient, its subject and its body, joined by blanks.
    static std::string Tags(const QJsonObject& mail) {
        const QString to = mail["addresses"]["to"][0]["addr"].toString();
        const QString subject = mail["headers"]["subject"].toString();
        QString body;
        for (const QJsonObject& part : Peers::MimeReader::parts(mail))
            if (part["content_type"].toString() == u"text/plain")
                body = part["text"].toString().trimmed();
        return QStringList{to.section(u'@', 0, 0).mid(3), subject.mid(8), body.mid(5)}
            .join(u' ')
            .toStdString();
    }

    // Every month's sending log.
    QString Logs() const {
        QString text;
        QDirIterator logs(paths.psLogsPath, QDir::Files);
        while (logs.hasNext())
            text += QString::fromUtf8(ReadBytes(logs.next()));
        return text;
    }

    QString TemplateFile(const char* prefix, const QString& name) const {
        return paths.psTemplatesPath + u'/' + QLatin1String(prefix) + name + ".dll";
    }

    Peers::SmtpServer server;
    QTemporaryDir home;
    QString program;
    Mailcore::DataPaths paths;
    std::unique_ptr<QProcess> running;
};

TEST_F(CutOffTemplateTest, ASaveCutOffAnywhereIsSentWhole) {
    const Mailcore::TemplateWriter writer(paths.psTemplatesPath);
    ASSERT_TRUE(writer.Write("Weekly", Data("0")).Written);
    const int calls = Testing::RunKilledAt([&] { writer.Write("Weekly", Data("1")); }, 0).changes;
    ASSERT_GT(calls, 0);
    for (int point = 1; point <= calls; ++point) {
        SCOPED_TRACE(point);
        const QString before = QString::number(2 * point);
        const QString after = QString::number(2 * point + 1);
        ASSERT_TRUE(writer.Write("Weekly", Data(before)).Written);
        EXPECT_TRUE(
            Testing::RunKilledAt([&] { writer.Write("Weekly", Data(after)); }, point).killed);
        WriteBytes(paths.QueuesFile, "Weekly\r\n");
        const std::string tags = Tags(SendFrom(QDateTime::currentDateTime()));
        const auto whole = [](const QString& tag) {
            return (QStringList(3, tag)).join(u' ').toStdString();
        };
        EXPECT_TRUE(tags == whole(before) || tags == whole(after))
            << tags << ": recipient, subject and body of one save";
    }
}

TEST_F(CutOffTemplateTest, ARenameCutOffAnywhereIsSentUnderOneName) {
    const Mailcore::TemplateWriter writer(paths.psTemplatesPath);
    const Mailcore::TemplateStore files(paths.psTemplatesPath, paths.psTemplatesFile,
                                        paths.QueuesFile);
    // "Offer", whole and due at the given minute every day; no "Deal".
    const auto offer = [&](const QDateTime& due) {
        for (const QString name : {"Offer", "Deal"})
            for (const char* prefix : {"head_", "content_", "sche_"})
                QFile::remove(TemplateFile(prefix, name));
        WriteBytes(paths.psTemplatesFile, {});
        ASSERT_TRUE(writer.Write("Offer", Data("offer")).Written);
        WriteBytes(TemplateFile("sche_", "Offer"),
                   Mailcore::ScheduleEntry::Daily(due.time()).toUtf8() + "\r\n");
    };
    // Each cut-off's minute ten minutes after the last one's, so no minute is judged twice.
    QDateTime due = QDateTime::currentDateTime().addSecs(600);
    due.setTime(QTime(due.time().hour(), due.time().minute()));
    offer(due);
    const int calls = Testing::RunKilledAt([&] { files.Rename("Offer", "Deal"); }, 0).changes;
    ASSERT_GT(calls, 0);
    for (int point = 1; point <= calls; ++point, due = due.addSecs(600)) {
        SCOPED_TRACE(point);
        offer(due);
        EXPECT_TRUE(Testing::RunKilledAt([&] { files.Rename("Offer", "Deal"); }, point).killed);
        // Its clock set to fifty seconds before the minute, and its last scan the minute before:
        // its first scan judges every minute since, so a start slower than the fast clock's
        // minute still judges the due one.
        WriteBytes(paths.DataPath + "/scanned.dll",
                   due.addSecs(-60).toUTC().toString(Qt::ISODate).toLatin1() + '\n');
        EXPECT_EQ(Tags(SendFrom(due.addSecs(-50))), "offer offer offer");
        const QString name = QFileInfo::exists(TemplateFile("head_", "Deal")) ? "Deal" : "Offer";
        for (const char* prefix : {"head_", "content_", "sche_"}) {
            EXPECT_TRUE(QFileInfo::exists(TemplateFile(prefix, name))) << prefix;
            EXPECT_FALSE(
                QFileInfo::exists(TemplateFile(prefix, name == u"Deal" ? "Offer" : "Deal")))
                << prefix;
        }
        EXPECT_EQ(ReadBytes(paths.psTemplatesFile), name.toUtf8() + "\r\n");
        EXPECT_FALSE(Logs().contains("Error: ")) << Logs().toStdString();
    }
}

} // namespace
