// Attached folders and files as a user has them on disk, sent to a real server and read back
// with Python's strict MIME parser and its zipfile.
#include "tests/e2e/SendRun.h"
#include "tests/mailcore/sending/TestFiles.h"
#include "tests/mailcore/sending/ZipReader.h"
#include "tests/support/peers/SmtpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using E2e::SendRun;
using MailcoreTest::ReadZip;
using MailcoreTest::Sha256;
using MailcoreTest::WriteFile;

namespace {

Peers::SmtpServerOptions StartTlsLogon() {
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    return options;
}

SendRun::Template WithAttachments(const QStringList& paths) {
    SendRun::Template t;
    t.to = QStringLiteral("ann@example.org");
    t.subject = QStringLiteral("Files");
    t.content = QStringLiteral("The folder is attached.");
    t.attachments = paths;
    return t;
}

} // namespace

// Twenty levels down, a name that is no UTF-8, a linked folder from elsewhere and a link back
// to the folder itself: all of it arrives, the loop as a link.
TEST(FolderAttachmentE2e, WholeTreeArrives) {
    Peers::SmtpServer server(StartTlsLogon());
    ASSERT_TRUE(server.isRunning());
    SendRun run;
    run.Account(server.port());
    const QString docs = run.Home() + u"/Docs";
    QString deep;
    for (int level = 1; level <= 20; ++level)
        deep += u"level" + QString::number(level) + u'/';
    WriteFile(docs + u'/' + deep + u"bottom.txt", "bottom");
    WriteFile(run.Home() + u"/Shared/shared.txt", "shared");
    ASSERT_TRUE(QFile::link(run.Home() + u"/Shared", docs + u"/shared"));
    ASSERT_TRUE(QFile::link(docs, docs + u"/loop"));
    const QByteArray oddName = "Bericht \xE4\xF6.txt"; // Latin-1 bytes
    const QByteArray oddPath = QFile::encodeName(docs) + '/' + oddName;
    const int fd = open(oddPath.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "odd", 3), 3);
    close(fd);
    run.Save(QStringLiteral("tree"), WithAttachments({docs}));

    const QStringList out = run.Send(QStringLiteral("tree"));
    EXPECT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT Sent 1/1"))
        << out.join(u'\n').toStdString();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject zip = ReadZip(mails[0].file, QStringLiteral("Docs.zip"));
    ASSERT_FALSE(zip.isEmpty()) << "the message or its archive did not read cleanly";
    EXPECT_TRUE(zip[u"bad"].isNull());
    const QJsonObject entries = zip[u"entries"].toObject();
    EXPECT_EQ(entries[deep + u"bottom.txt"][u"sha256"].toString(), Sha256("bottom"));
    EXPECT_EQ(entries[u"shared/shared.txt"][u"sha256"].toString(), Sha256("shared"));
    EXPECT_EQ(entries[u"loop"][u"link"].toString(), docs);
    bool oddFound = false;
    for (const QJsonValue& entry : entries) {
        if (QByteArray::fromHex(entry[u"raw"].toString().toLatin1()) == oddName) {
            oddFound = true;
            EXPECT_EQ(entry[u"sha256"].toString(), Sha256("odd"));
            EXPECT_FALSE(entry[u"utf8"].toBool());
        }
    }
    EXPECT_TRUE(oddFound);
    // The temporary folder's clean-up skips a name that is no UTF-8.
    unlink(oddPath.constData());
}

// What cannot be packed stops the send before anything reaches the server, naming it.
TEST(FolderAttachmentE2e, WhatCannotBePackedIsNamedAndNothingGoesOut) {
    Peers::SmtpServer server(StartTlsLogon());
    ASSERT_TRUE(server.isRunning());
    SendRun run;
    run.Account(server.port());
    const QString docs = run.Home() + u"/Docs";
    WriteFile(docs + u"/a.txt", "a");
    QDir().mkpath(docs + u"/sub");
    ASSERT_EQ(mkfifo(QFile::encodeName(docs + u"/sub/pipe").constData(), 0600), 0);
    run.Save(QStringLiteral("pipe"), WithAttachments({docs}));

    const QStringList out = run.Send(QStringLiteral("pipe"));
    EXPECT_TRUE(out.value(out.size() - 1).startsWith(u"RESULT AttachmentFailed"))
        << out.join(u'\n').toStdString();
    bool named = false;
    for (const QString& line : out)
        named = named || (line.startsWith(u"BOX") && line.contains(u'\'' + docs + u"/sub/pipe'"));
    EXPECT_TRUE(named) << out.join(u'\n').toStdString();
    EXPECT_TRUE(server.messages().isEmpty());
}
