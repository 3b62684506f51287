// Templates an older version wrote, brought in by File > Import from its installation folder or
// from an export it made, then sent by the scheduler's run: every subject reaches a strict MIME
// reader as the user wrote it, also after the next start's own conversion has run again.
#include "mailcore/data/DataFolders.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateUpgrade.h"
#include "mailcore/transfer/DataImport.h"
#include "mailcore/transfer/DataSets.h"
#include "scheduler/CandidateTests.h"
#include "scheduler/QueueSender.h"

#include "SchedulerFixture.h"

#include "platform/ini/IniFile.h"
#include "tests/support/peers/MimeCrossCheck.h"
#include "tests/support/peers/SmtpServer.h"

#include <QJsonObject>

namespace {

using Mailcore::DataImport;

// Subjects as an older version kept them: plain text in the Windows code page, one of them also
// valid Base64 ("Test" decodes to three bytes that are no text).
const QStringList Subjects{QStringLiteral("Alte Grüße"), QStringLiteral("Test"),
                           QStringLiteral("Re: 50% off – ça va?")};

class ImportedSubjectTest : public SchedulerTest::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_TRUE(server.isRunning());
        const QString account = Peers::PlainAccountLine(server.port());
        WriteLines(paths.psSMTPFile, {account});
        Option("SMTP Account", "Default", account);
        Option("Proxy Server", "Use", "False");
        ASSERT_TRUE(StartUpConversion()); // the data folder as every start of the program leaves it
    }

    void Option(const char* section, const char* key, const QString& value) {
        Platform::IniFile::Write(paths.psOptionsFile, QLatin1String(section), QLatin1String(key),
                                 value);
    }
    bool StartUpConversion() const {
        return Mailcore::TemplateUpgrade(paths.psTemplatesPath, paths.psOptionsFile)
            .UpgradeTemplates();
    }

    // An older version's templates folder: Windows-1252 heads with plain subjects and, unless
    // told otherwise, a sender that is a bare name.
    static void WriteOlderTemplates(const QString& folder, const QString& sender = "Hans") {
        QByteArray list;
        for (qsizetype i = 0; i < Subjects.size(); ++i) {
            const QString name = QStringLiteral("Old %1").arg(i);
            list += name.toLatin1() + "\r\n";
            const QString head =
                QStringLiteral("[Head]\r\nSMTP Account=desk@example.org\r\nSender Type=Custom\r\n"
                               "Sender=%1\r\nTo=to%2@example.org\r\nSubject=%3\r\nType=Plain\r\n"
                               "Encoding=utf-8\r\nDate & Time=Actual\r\nReceipt=False\r\n")
                    .arg(sender)
                    .arg(i)
                    .arg(Subjects[i]);
            SchedulerTest::WriteBytes(folder + "/head_" + name + ".dll", Windows1252(head));
            SchedulerTest::WriteBytes(folder + "/content_" + name + ".dll", "Body");
        }
        SchedulerTest::WriteBytes(folder + "/templates.dll", list);
    }
    static QByteArray Windows1252(const QString& text) {
        QByteArray bytes;
        for (const QChar c : text)
            bytes += c == u'–' ? '\x96' : char(c.unicode());
        return bytes;
    }

    // Every imported template (and those named) queued and sent; the mails by recipient.
    QMap<QString, Peers::ReceivedMail> SendAll(QStringList names = {}) {
        for (qsizetype i = 0; i < Subjects.size(); ++i)
            names << QStringLiteral("Old %1").arg(i);
        WriteLines(paths.QueuesFile, names);
        const qsizetype before = server.messages().size();
        Tavrels::LiveCandidateTests live;
        Tavrels::QueueSender sender(
            paths, clock, live, [] {}, [](int) {});
        sender.SendQueuedTasks();
        QMap<QString, Peers::ReceivedMail> mails;
        for (const Peers::ReceivedMail& mail : server.messages().mid(before))
            mails.insert(mail.rcptTos.value(0), mail);
        return mails;
    }
    QString Log() const {
        return QString::fromUtf8(SchedulerTest::ReadBytes(
            Mailcore::SendLog::PathFor(paths.psLogsPath, clock.Now().date())));
    }

    Peers::SmtpServer server;
    SchedulerTest::FixedClock clock;
    QTemporaryDir source;
};

TEST_F(ImportedSubjectTest, OlderSubjectsGoOutAsWrittenOnEveryImportPath) {
    const struct {
        const char* path;
        DataImport::Source kind;
        const char* templates; // below the chosen folder
        const char* options;   // the source's options file, with the flags it holds
        QByteArray flags;
    } cases[] = {
        {"older installation", DataImport::Source::OlderVersion, "Data/Templates",
         "Data/options.dll", "[SMTP Account]\r\nAddress=\r\n"},
        {"older export, no flag", DataImport::Source::Export, "KorbData/data/templates",
         "KorbData/data/options.dll", "[Other]\r\nStartup=Last\r\n"},
        // A version that had converted the senders but not yet the subjects.
        {"older export, senders done", DataImport::Source::Export, "KorbData/data/templates",
         "KorbData/data/options.dll", "[Other]\r\nUpgraded=Yes\r\n"},
        {"export without settings", DataImport::Source::Export, "KorbData/data/templates", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString from = source.filePath(QString::fromLatin1(c.path));
        // Where the source says the senders were converted, they were.
        WriteOlderTemplates(from + u'/' + QLatin1String(c.templates),
                            c.flags.contains("Upgraded=Yes") ? "Hans <desk@example.org>" : "Hans");
        if (*c.options)
            SchedulerTest::WriteBytes(from + u'/' + QLatin1String(c.options), c.flags);
        // Imported twice, and the next start runs its own conversion: still converted once.
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(
                DataImport(paths).Run(c.kind, from, {"Templates (Includes Schedule)"}).MessageKey,
                "IMPORT_SUCC");
            ASSERT_TRUE(StartUpConversion());
        }
        const QMap<QString, Peers::ReceivedMail> mails = SendAll();
        ASSERT_EQ(mails.size(), Subjects.size()) << Log().toStdString();
        for (qsizetype i = 0; i < Subjects.size(); ++i) {
            const Peers::MimeCrossCheck read = Peers::MimeCrossCheck::Read(
                mails.value(QStringLiteral("to%1@example.org").arg(i)).file);
            ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
            const QJsonObject headers = read.Message["headers"].toObject();
            EXPECT_EQ(headers["subject"].toString(), Subjects[i]);
            EXPECT_EQ(headers["from"].toString(), "Hans <desk@example.org>");
        }
        EXPECT_FALSE(Log().contains("SUBJ_AS_WRITTEN")) << Log().toStdString();
    }
}

// A data folder taken over from an older version, whose heads that version converted: its
// settings say so, but no record in the templates folder does. The import of an older export
// with the dialog's default ticks brings settings without the flags; the next start converts
// neither the folder's own heads nor the imported ones a second time.
TEST_F(ImportedSubjectTest, ImportedSettingsNeverConvertATakenOverFolderAgain) {
    QTemporaryDir common;
    const QString older = common.filePath("Zelo/Korb/data");
    SchedulerTest::WriteBytes(older + "/options.dll",
                              "[Other]\r\nUpgraded=Yes\r\nUpgradedV50=Yes\r\n");
    const QString own = QStringLiteral("Eigene Grüße");
    SchedulerTest::WriteBytes(older + "/templates/head_Own.dll",
                              "[Head]\r\nSMTP Account=desk@example.org\r\nSender=Hans "
                              "<desk@example.org>\r\nTo=own@example.org\r\nSubject=" +
                                  own.toUtf8().toBase64() +
                                  "\r\nType=Plain\r\nEncoding=utf-8\r\nDate & "
                                  "Time=Actual\r\nReceipt=False\r\n");
    SchedulerTest::WriteBytes(older + "/templates/content_Own.dll", "Body");
    SchedulerTest::WriteBytes(older + "/templates/templates.dll", "Own\r\n");

    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", root.path().toUtf8());
    qputenv("XDG_DATA_DIRS", common.path().toUtf8());
    const bool initialised = Mailcore::DataFolders::InitDataFolders();
    qputenv("XDG_DATA_DIRS", dataDirs);
    qputenv("XDG_DATA_HOME", dataHome);
    ASSERT_TRUE(initialised);
    ASSERT_TRUE(QFileInfo::exists(paths.psTemplatesPath + "/head_Own.dll"));
    ASSERT_TRUE(StartUpConversion()); // the start that took the folder over

    const QString from = source.filePath("export");
    WriteOlderTemplates(from + "/KorbData/data/templates");
    SchedulerTest::WriteBytes(from + "/KorbData/data/options.dll", "[Other]\r\nStartup=Last\r\n");
    QStringList ticked;
    for (const Mailcore::DataSet& set : Mailcore::DataSets::Rows())
        ticked << set.Caption;
    ASSERT_EQ(DataImport(paths).Run(DataImport::Source::Export, from, ticked).MessageKey,
              "IMPORT_SUCC");
    ASSERT_TRUE(StartUpConversion()); // the next start

    const QMap<QString, Peers::ReceivedMail> mails = SendAll({"Own"});
    ASSERT_EQ(mails.size(), Subjects.size() + 1) << Log().toStdString();
    const auto subject = [&](const QString& to) {
        const Peers::MimeCrossCheck read = Peers::MimeCrossCheck::Read(mails.value(to).file);
        EXPECT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
        return read.Message["headers"].toObject()["subject"].toString();
    };
    EXPECT_EQ(subject("own@example.org"), own);
    for (qsizetype i = 0; i < Subjects.size(); ++i)
        EXPECT_EQ(subject(QStringLiteral("to%1@example.org").arg(i)), Subjects[i]);
    EXPECT_FALSE(Log().contains("SUBJ_AS_WRITTEN")) << Log().toStdString();
}

// A head whose plain subject escaped every conversion is sent as written, and the log says so.
TEST_F(ImportedSubjectTest, AnUnconvertedSubjectIsSentAsWrittenAndLogged) {
    WriteOlderTemplates(paths.psTemplatesPath, "Hans <desk@example.org>");
    const QMap<QString, Peers::ReceivedMail> mails = SendAll();
    ASSERT_EQ(mails.size(), Subjects.size()) << Log().toStdString();
    for (qsizetype i = 0; i < Subjects.size(); ++i) {
        const Peers::MimeCrossCheck read = Peers::MimeCrossCheck::Read(
            mails.value(QStringLiteral("to%1@example.org").arg(i)).file);
        ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
        EXPECT_EQ(read.Message["headers"].toObject()["subject"].toString(), Subjects[i]);
    }
    EXPECT_EQ(Log().count("Notice: SUBJ_AS_WRITTEN"), Subjects.size()) << Log().toStdString();
}

} // namespace
