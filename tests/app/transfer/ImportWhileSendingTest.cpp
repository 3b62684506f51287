// The real scheduler sends a template every minute of its fast clock while the import window
// brings in one changed version of it after the other: every mail it delivers is one version
// whole, its recipient, subject and body alike.
#include "SchedulerWindowTest.h"

#include "app/transfer/frmPubImport.h"
#include "mailcore/transfer/DataExport.h"
#include "tests/support/PollWait.h"
#include "tests/support/peers/MimeReader.h"

#include <QJsonArray>
#include <QTest>

namespace {

constexpr auto Row = "Templates (Includes Schedule)";

// The tag in an address "to-<tag>@example.org".
QString Tag(const QString& address) {
    return address.section(u'@', 0, 0).mid(3);
}

class ImportWhileSendingTest : public SchedulerWindowTest {
protected:
    // The template "Weekly" whose recipient, subject and body carry tag, due every minute from
    // 09:00, saved here and exported to a folder of its own; that folder.
    QString SaveAndExport(const QString& tag) {
        Mailcore::TemplateData t;
        t.Account = "desk@example.org";
        t.To = "to-" + tag + "@example.org";
        t.Subject = "subject " + tag;
        t.Content = "body " + tag;
        t.PlainText = true;
        t.ActualDate = true;
        EXPECT_TRUE(Mailcore::TemplateWriter(data.psTemplatesPath).Write("Weekly", t).Written);
        WriteFile(Mailcore::ScheduleEntry::FilePath(data.psTemplatesPath, "Weekly"),
                  Mailcore::ScheduleEntry::Daily(Due, Mailcore::ScheduleEntry::Repeat{"1", "600"})
                          .toUtf8() +
                      "\r\n");
        const QString folder = NewFolder("export-" + tag);
        EXPECT_EQ(Mailcore::DataExport(data).Run(folder, {Row}).MessageKey, "EXPORT_SUCC");
        return folder;
    }

    // The tags a mail carries in its envelope recipient, its To, its subject and its body,
    // joined by blanks.
    static QString Tags(const Peers::ReceivedMail& mail) {
        const QJsonObject read = Peers::MimeReader::readBytes(mail.data);
        QString body;
        for (const QJsonObject& part : Peers::MimeReader::parts(read))
            if (part["content_type"].toString() == u"text/plain")
                body = part["text"].toString().trimmed();
        return QStringList{Tag(mail.rcptTos.value(0)),
                           Tag(read["addresses"]["to"][0]["addr"].toString()),
                           read["headers"]["subject"].toString().mid(8), body.mid(5)}
            .join(u' ');
    }

    // The tag of the last mail delivered, read from its recipient alone.
    QString LastRecipientTag() const {
        const QList<Peers::ReceivedMail> mails = server.messages();
        return mails.isEmpty() ? QString() : Tag(mails.constLast().rcptTos.value(0));
    }
};

TEST_F(ImportWhileSendingTest, EveryMailSentDuringTwentyImportsIsOneVersionWhole) {
    const QStringList tags{"a", "b"};
    const QStringList exports{SaveAndExport(tags[0]), SaveAndExport(tags[1])};
    StartScheduler("tavrels-import-sending", 100); // a minute every 0.6 s
    Tavrel::frmPubImport import(data);
    import.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&import));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const int version = i % 2;
        folders.push_back(exports[version]);
        QTest::mouseClick(import.sbtOpen(), Qt::LeftButton);
        answers.push_back(Platform::MessageBoxSeam::Answer::Yes);
        Key(&import, Qt::Key_Enter);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !import.Importing(); }, Testing::BusyMachineMs));
        ASSERT_EQ(TakeBoxes(), (QStringList{"REPLACE_DATA", "IMPORT_SUCC"}));
        // The version imported is live: a mail of it arrives before the next import.
        ASSERT_TRUE(QTest::qWaitFor([&] { return LastRecipientTag() == tags[version]; },
                                    Testing::BusyMachineMs))
            << Log().toStdString();
    }
    import.close();
    ::kill(pid_t(scheduler.processId()), SIGTERM);
    ASSERT_TRUE(scheduler.waitForFinished(Testing::BusyMachineMs));
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_GE(mails.size(), 20);
    for (const Peers::ReceivedMail& mail : mails) {
        const QString read = Tags(mail);
        EXPECT_TRUE(read == "a a a a" || read == "b b b b")
            << read.toStdString() << " in " << mail.file.toStdString();
    }
}

} // namespace
