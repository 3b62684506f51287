// Messages composed through the real send path, delivered to a real SMTP server and read back
// by two independent MIME readers (tests/support/peers/MimeCrossCheck.h). A row names what the
// user composed and what the readers must both find.
#include "tests/e2e/SendRun.h"
#include "tests/mailcore/sending/TestFiles.h"
#include "tests/support/peers/MimeCrossCheck.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/TestCa.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>

using E2e::SendRun;
using MailcoreTest::WriteFile;
using Peers::MimeCrossCheck;

namespace {

QString Sha256(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

const QByteArray Png = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + QByteArray(300, '\x5a');
const QByteArray Gif = QByteArray("GIF89a\x01\0\x01\0\x80\0\0", 13) + QByteArray(20, '\x01');
const QByteArray Wav = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(64, '\0');
const QByteArray Key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjE=\n"
                       "-----END OPENSSH PRIVATE KEY-----\n";

struct Row {
    const char* name;
    // Writes the row's files into the user's home and fills the template.
    std::function<void(const QString& home, SendRun::Template& t)> compose;
    const char* result; // the driver's last line
    // What the driver printed and, for each delivered mail, what both readers found.
    std::function<void(const QString& home, const QStringList& out,
                       const QList<Peers::ReceivedMail>& mails, const QList<MimeCrossCheck>& read)>
        expect;
};

QString Body(const MimeCrossCheck& read, const QString& type) {
    for (const QJsonObject& part : read.Parts)
        if (part[u"content_type"].toString() == type)
            return part[u"text"].toString();
    return {};
}

QStringList Addresses(const MimeCrossCheck& read, const QString& header) {
    QStringList out;
    for (const QJsonValue& a : read.Message[u"addresses"][header].toArray())
        out << a[u"name"].toString() + u" <" + a[u"addr"].toString() + u'>';
    return out;
}

const QStringList OddNames = {
    u"naïve résumé.pdf"_qs,
    u"quote\"s and 'apostrophes'.txt"_qs,
    u"semi;colon=equals, comma.txt"_qs,
    u"  spaced  out  .txt"_qs,
    u"日本語のファイル名.txt"_qs,
    QString(70, QChar(u'ж')) + u" long " + QString(70, u'x') + u".bin",
};

const Row Rows[] = {
    {"non-transitional domains",
     [](const QString&, SendRun::Template& t) {
         t.to = u"Anna <anna@straße.de>, x@ςόλος.gr"_qs;
         t.content = u"Hallo"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>& mails,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(mails[0].rcptTos,
                   (QStringList{u"anna@xn--strae-oqa.de"_qs, u"x@xn--wxaihc1c.gr"_qs}));
         EXPECT_EQ(Addresses(read[0], u"to"_qs).size(), 2);
         EXPECT_EQ(Body(read[0], u"text/plain"_qs), u"Hallo"_qs);
     }},
    {"HTML line breaks",
     [](const QString&, SendRun::Template& t) {
         t.rich = true;
         t.content = u"<p>Dear customer,\r\nthank you</p>\r\n<pre>line 1\r\n  line 2</pre>"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(Body(read[0], u"text/html"_qs),
                   u"<p>Dear customer, thank you</p> <pre>line 1\r\n  line 2</pre>"_qs);
     }},
    {"hidden local file that is no picture",
     [](const QString& home, SendRun::Template& t) {
         WriteFile(home + u"/.ssh/id_rsa", Key);
         t.rich = true;
         t.content = u"<p>Hi</p><img src=\"%1/.ssh/id_rsa\" style=\"display:none\">"_qs.arg(home);
     },
     "RESULT Refused 0/0",
     [](const QString& home, const QStringList& out, const QList<Peers::ReceivedMail>& mails,
        const QList<MimeCrossCheck>&) {
         EXPECT_TRUE(mails.isEmpty());
         EXPECT_TRUE(out.contains(home + u"/.ssh/id_rsa")) << out.join(u'\n').toStdString();
         EXPECT_TRUE(out.filter(u"ASK"_qs).isEmpty());
     }},
    {"inline picture",
     [](const QString& home, SendRun::Template& t) {
         WriteFile(home + u"/pics/logo (1).png", Png);
         t.rich = true;
         t.content =
             u"<p>Look:<br><img src=\"%1/pics/logo (1).png\" width=\"120\"></p>"_qs.arg(home);
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList& out, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         EXPECT_TRUE(out.filter(u"ASK"_qs).isEmpty());
         EXPECT_TRUE(Body(read[0], u"text/html"_qs).contains(u"src=cid:DEDODOVAVAVUVAZID00 "_qs));
         EXPECT_EQ(read[0].WithId(u"<DEDODOVAVAVUVAZID00>"_qs)[u"sha256"].toString(), Sha256(Png));
     }},
    {"pictures and sound that do not show",
     [](const QString& home, SendRun::Template& t) {
         WriteFile(home + u"/pics/pixel.gif", Gif);
         WriteFile(home + u"/pics/back.png", Png);
         WriteFile(home + u"/ring.wav", Wav);
         t.rich = true;
         t.content = u"<body background=\"%1/pics/back.png\"><p>Hi</p>"
                     u"<img src=\"%1/pics/pixel.gif\" width=1 height=1>"
                     u"<bgsound src=\"%1/ring.wav\"></body>"_qs.arg(home);
     },
     "RESULT Sent 1/1",
     [](const QString& home, const QStringList& out, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         const QStringList asked = out.filter(u"ASK"_qs);
         ASSERT_EQ(asked.size(), 1);
         for (const QString& file : {u"/pics/pixel.gif"_qs, u"/pics/back.png"_qs, u"/ring.wav"_qs})
             EXPECT_TRUE(out.contains(home + file)) << file.toStdString();
         EXPECT_EQ(read[0].WithId(u"<DEDODOVAVAVUVAZID00>"_qs)[u"sha256"].toString(), Sha256(Gif));
         EXPECT_EQ(read[0].WithId(u"<QPXBACKGROUNDPICTURE>"_qs)[u"sha256"].toString(), Sha256(Png));
         EXPECT_EQ(read[0].WithId(u"<QPXBACKGROUNDSOUND>"_qs)[u"sha256"].toString(), Sha256(Wav));
     }},
    {"non-ASCII subject and names",
     [](const QString&, SendRun::Template& t) {
         t.to = u"Zoë Ålund <zoe@example.org>, Jürgen Groß-Straße <jg@example.org>"_qs;
         t.subject = u"Grüße aus Köln – 東京 ✓ and a long tail to fold the encoded line, "
                     u"with more words after it"_qs;
         t.content = u"Ça va? 😀"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(read[0].Message[u"headers"][u"subject"].toString(),
                   u"Grüße aus Köln – 東京 ✓ and a long tail to fold the encoded line, "
                   u"with more words after it"_qs);
         EXPECT_EQ(Addresses(read[0], u"to"_qs),
                   (QStringList{u"Zoë Ålund <zoe@example.org>"_qs,
                                u"Jürgen Groß-Straße <jg@example.org>"_qs}));
         EXPECT_EQ(Body(read[0], u"text/plain"_qs), u"Ça va? 😀"_qs);
     }},
    {"attachments with odd names",
     [](const QString& home, SendRun::Template& t) {
         for (const QString& name : OddNames) {
             WriteFile(home + u"/odd/" + name, name.toUtf8().repeated(3));
             t.attachments << home + u"/odd/" + name;
         }
         t.content = u"Files"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         for (const QString& name : OddNames) {
             const QJsonObject part = read[0].Named(name);
             EXPECT_EQ(part[u"disposition"].toString(), u"attachment"_qs) << name.toStdString();
             EXPECT_EQ(part[u"sha256"].toString(), Sha256(name.toUtf8().repeated(3)));
         }
     }},
};

TEST(MimeMatrix, DeliveredMessagesReadAlikeByTwoStrictReaders) {
    Peers::TestCa::trusted();
    Peers::SmtpServerOptions options;
    options.mode = Peers::SmtpMode::StartTls;
    options.authRequired = true;
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        Peers::SmtpServer server(options);
        ASSERT_TRUE(server.isRunning());
        SendRun run;
        ASSERT_TRUE(run.IsValid());
        run.Account(server.port());
        SendRun::Template t;
        t.to = u"ann@example.org"_qs;
        t.subject = u"Row"_qs;
        row.compose(run.Home(), t);
        run.Save(u"row"_qs, t);

        const QStringList out = run.Send(u"row"_qs);
        EXPECT_EQ(out.value(out.size() - 1).toStdString(), row.result)
            << out.join(u'\n').toStdString();
        const QList<Peers::ReceivedMail> mails = server.messages();
        QList<MimeCrossCheck> read;
        for (const Peers::ReceivedMail& mail : mails) {
            read << MimeCrossCheck::Read(mail.file);
            EXPECT_TRUE(read.last().Error.isEmpty()) << read.last().Error.toStdString();
        }
        if (QString::fromLatin1(row.result).startsWith(u"RESULT Sent"))
            ASSERT_EQ(mails.size(), 1);
        row.expect(run.Home(), out, mails, read);
    }
}

} // namespace

namespace {

// The read-back fails a message that a lenient reader would take: padding inside the Base64 of
// a part, as a file that grows while it is read once gave.
TEST(MimeMatrix, PaddingInsideBase64FailsTheReadBack) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"m.eml"_qs);
    const QByteArray head = "From: a@example.org\r\nTo: b@example.org\r\nSubject: x\r\n"
                            "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n"
                            "\r\n--B\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n\r\n";
    WriteFile(file, head + "YWxwaGE=\r\n--B--\r\n");
    EXPECT_TRUE(MimeCrossCheck::Read(file).Error.isEmpty())
        << MimeCrossCheck::Read(file).Error.toStdString();
    WriteFile(file, head + "YWxw=aGE=\r\n--B--\r\n");
    EXPECT_FALSE(MimeCrossCheck::Read(file).Error.isEmpty());
}

} // namespace
