// Messages composed through the real send path, delivered to a real SMTP server and read back
// by three independent MIME readers (tests/support/peers/MimeCrossCheck.h). A row names what the
// user composed and what the readers must all find.
#include "platform/registry/CodepageTable.h"
#include "tests/e2e/SendRun.h"
#include "tests/mailcore/sending/TestFiles.h"
#include "tests/mailcore/sending/ZipReader.h"
#include "tests/support/PollWait.h"
#include "tests/support/TableShard.h"
#include "tests/support/peers/MimeCrossCheck.h"
#include "tests/support/peers/SmtpServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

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
    // Done while the server has stopped reading the message a little way into it; without it
    // the server reads on.
    std::function<void(const QString& home)> whileHeld = {};
};

// Past the headers and the text, well into the first file's part.
constexpr int HeldAfterBytes = 256 * 1024;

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

QString Deep() {
    QString path;
    for (int level = 1; level <= 22; ++level)
        path += u"level" + QString::number(level) + u'/';
    return path;
}

const QByteArray LatinName = "Bericht \xE4\xF6.txt"; // no UTF-8

QByteArray Fixture(const QString& name) {
    QFile file(QStringLiteral(CORVIMO_TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Short MP3s made with lame (a quarter second of a tone, MPEG-2 layer III, 32 kbit/s): one bare,
// one behind an ID3v2 tag.
const QByteArray Mp3 = Fixture(u"tone.mp3"_qs);
const QByteArray TaggedMp3 = Fixture(u"tone-tagged.mp3"_qs);

// A registry export holding a password, as Windows tools write one: UTF-16 with its mark.
QByteArray RegistryExport(QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(
        u"Windows Registry Editor Version 5.00\r\n\r\n"
        u"[HKEY_CURRENT_USER\\Software\\Corp]\r\n\"Password\"=\"hunter2\"\r\n"_qs);
}

// What the user typed on Windows: NEC and IBM characters that plain Shift_JIS lacks.
const QString WindowsJapanese = u"株式会社① Ⅲ ㈱ 髙橋 ～ 以上"_qs;

// The sending logs of the user's data folder, as bytes.
QByteArray Logs(const QString& home) {
    QByteArray all;
    const QDir logs(home + u"/data/Zelo/Korb/logs"_qs);
    for (const QString& name : logs.entryList({u"*.log"_qs}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// What a sound sent as the background sound must look like to both readers.
void ExpectBackgroundSound(const QString& path, const QByteArray& sound, const QStringList& out,
                           const QList<MimeCrossCheck>& read) {
    EXPECT_EQ(out.filter(u"ASK"_qs).size(), 1) << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(path)) << out.join(u'\n').toStdString();
    EXPECT_EQ(read[0].WithId(u"<QPXBACKGROUNDSOUND>"_qs)[u"sha256"].toString(), Sha256(sound));
}

QByteArray Growing() {
    QByteArray start(6 * 1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < start.size(); ++i)
        start[i] = char(i * 7 % 251);
    return start;
}

void WriteRaw(const QByteArray& path, const QByteArray& data) {
    const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.constData();
    EXPECT_EQ(write(fd, data.constData(), size_t(data.size())), data.size());
    close(fd);
}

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
    {"quoted names holding a comma or angle brackets",
     [](const QString&, SendRun::Template& t) {
         t.to = u"\"Smith <Sales>\" <anna@example.org>, \"Lee, Ann\" <lee@example.org>"_qs;
         t.content = u"Hallo"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>& mails,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(mails[0].rcptTos, (QStringList{u"anna@example.org"_qs, u"lee@example.org"_qs}));
         EXPECT_EQ(Addresses(read[0], u"to"_qs),
                   (QStringList{u"Smith <Sales> <anna@example.org>"_qs,
                                u"Lee, Ann <lee@example.org>"_qs}));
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
    {"folder deep down, a name that is no UTF-8 and a linked folder",
     [](const QString& home, SendRun::Template& t) {
         WriteFile(home + u"/Docs/" + Deep() + u"bottom.txt", "bottom");
         WriteFile(home + u"/Shared/shared.txt", "shared");
         ASSERT_TRUE(QFile::link(home + u"/Shared", home + u"/Docs/shared"));
         WriteRaw(QFile::encodeName(home + u"/Docs/") + LatinName, "odd");
         t.attachments << home + u"/Docs";
         t.content = u"The folder"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString& home, const QStringList&, const QList<Peers::ReceivedMail>& mails,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(read[0].Named(u"Docs.zip"_qs)[u"disposition"].toString(), u"attachment"_qs);
         const QJsonObject zip = MailcoreTest::ReadZip(mails[0].file, u"Docs.zip"_qs);
         ASSERT_FALSE(zip.isEmpty()) << "the archive did not read cleanly";
         EXPECT_TRUE(zip[u"bad"].isNull());
         const QJsonObject entries = zip[u"entries"].toObject();
         EXPECT_EQ(entries[Deep() + u"bottom.txt"][u"sha256"].toString(), Sha256("bottom"));
         EXPECT_EQ(entries[u"shared/shared.txt"][u"sha256"].toString(), Sha256("shared"));
         QStringList odd;
         for (const QJsonValue& entry : entries)
             if (QByteArray::fromHex(entry[u"raw"].toString().toLatin1()) == LatinName)
                 odd << entry[u"sha256"].toString();
         EXPECT_EQ(odd, QStringList{Sha256("odd")});
         // The temporary folder's clean-up skips a name that is no UTF-8.
         unlink(QByteArray(QFile::encodeName(home + u"/Docs/") + LatinName).constData());
     }},
    {"attachment that grows while it is sent",
     [](const QString& home, SendRun::Template& t) {
         WriteFile(home + u"/growing.log", Growing());
         t.attachments << home + u"/growing.log";
         t.content = u"The log so far"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString& home, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         EXPECT_GT(QFileInfo(home + u"/growing.log").size(), Growing().size());
         const QJsonObject part = read[0].Named(u"growing.log"_qs);
         EXPECT_EQ(part[u"size"].toInteger(), Growing().size());
         EXPECT_EQ(part[u"sha256"].toString(), Sha256(Growing()));
     },
     [](const QString& home) {
         QFile log(home + u"/growing.log");
         ASSERT_TRUE(log.open(QIODevice::Append));
         EXPECT_EQ(log.write(QByteArray(1024 * 1024, 'x')), 1024 * 1024);
     }},
    {"attachment whose size the file system does not give",
     [](const QString&, SendRun::Template& t) {
         t.attachments << u"/proc/cpuinfo"_qs;
         t.content = u"The machine"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         // The file claims 0 bytes; the mail holds what reading it gives.
         ASSERT_EQ(QFileInfo(u"/proc/cpuinfo"_qs).size(), 0);
         QFile cpuinfo(u"/proc/cpuinfo"_qs);
         ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
         const QByteArray reading = cpuinfo.readAll();
         ASSERT_FALSE(reading.isEmpty());
         const QJsonObject part = read[0].Named(u"cpuinfo"_qs);
         EXPECT_EQ(part[u"size"].toInteger(), reading.size());
         EXPECT_EQ(part[u"sha256"].toString(), Sha256(reading));
     }},
    {"UTF-16 text files named by pictures, shown and hidden",
     [](const QString& home, SendRun::Template& t) {
         WriteFile(home + u"/le.reg", RegistryExport(QStringConverter::Utf16LE));
         WriteFile(home + u"/be.reg", RegistryExport(QStringConverter::Utf16BE));
         t.rich = true;
         t.content =
             u"<p>Hi</p><img src=\"%1/le.reg\"><img src=\"%1/be.reg\" "
             u"style=\"display:none\"><img src=\"%1/be.reg\"><img src=\"%1/le.reg\" hidden>"_qs.arg(
                 home);
     },
     "RESULT Refused 0/0",
     [](const QString& home, const QStringList& out, const QList<Peers::ReceivedMail>& mails,
        const QList<MimeCrossCheck>&) {
         EXPECT_TRUE(mails.isEmpty());
         EXPECT_TRUE(out.contains(home + u"/le.reg")) << out.join(u'\n').toStdString();
         EXPECT_TRUE(out.contains(home + u"/be.reg")) << out.join(u'\n').toStdString();
         EXPECT_TRUE(out.filter(u"ASK"_qs).isEmpty());
     }},
    {"MP3 without a tag as background sound",
     [](const QString& home, SendRun::Template& t) {
         WriteFile(home + u"/sounds/tone.mp3", Mp3);
         t.rich = true;
         t.content = u"<p>Listen</p><bgsound src=\"%1/sounds/tone.mp3\">"_qs.arg(home);
     },
     "RESULT Sent 1/1",
     [](const QString& home, const QStringList& out, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         ASSERT_FALSE(Mp3.isEmpty());
         ExpectBackgroundSound(home + u"/sounds/tone.mp3", Mp3, out, read);
     }},
    {"MP3 with an ID3 tag, its name saying nothing",
     [](const QString& home, SendRun::Template& t) {
         WriteFile(home + u"/sounds/welcome", TaggedMp3);
         t.rich = true;
         t.content = u"<p>Listen</p><bgsound src=\"%1/sounds/welcome\">"_qs.arg(home);
     },
     "RESULT Sent 1/1",
     [](const QString& home, const QStringList& out, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         ASSERT_TRUE(TaggedMp3.startsWith("ID3"));
         ExpectBackgroundSound(home + u"/sounds/welcome", TaggedMp3, out, read);
     }},
    {"shift_jis text",
     [](const QString&, SendRun::Template& t) {
         t.encoding = u"shift_jis"_qs;
         t.content = u"日本語のテキスト"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(read[0].Parts.value(0)[u"charset"].toString(), u"shift_jis"_qs);
         EXPECT_EQ(Body(read[0], u"text/plain"_qs), u"日本語のテキスト"_qs);
     }},
    {"shift_jis with characters only Windows has",
     [](const QString&, SendRun::Template& t) {
         t.encoding = u"shift_jis"_qs;
         t.content = WindowsJapanese;
     },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(read[0].Parts.value(0)[u"charset"].toString(), u"utf-8"_qs);
         EXPECT_EQ(Body(read[0], u"text/plain"_qs), WindowsJapanese);
     }},
    {"subject with line breaks, a tab and a NUL",
     [](const QString&, SendRun::Template& t) {
         t.subject = u"Offer\r\nBcc: all@example.org\tnow\0!"_qs;
         t.content = u"Hi"_qs;
     },
     "RESULT Sent 1/1",
     [](const QString& home, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(read[0].Message[u"headers"][u"subject"].toString(),
                   u"Offer  Bcc: all@example.org now!"_qs);
         EXPECT_TRUE(read[0].Message[u"headers"][u"bcc"].isUndefined());
         const QByteArray logs = Logs(home);
         EXPECT_TRUE(logs.contains("\r\nSubject: Offer  Bcc: all@example.org now!\r\n"))
             << logs.constData();
     }},
    {"body with NUL characters",
     [](const QString&, SendRun::Template& t) { t.content = u"Dear\0 reader,\0\r\nthe news."_qs; },
     "RESULT Sent 1/1",
     [](const QString&, const QStringList&, const QList<Peers::ReceivedMail>&,
        const QList<MimeCrossCheck>& read) {
         EXPECT_EQ(Body(read[0], u"text/plain"_qs), u"Dear reader,\r\nthe news."_qs);
     }},
    {"attachment gone since the template was saved",
     [](const QString& home, SendRun::Template& t) {
         t.attachments << home + u"/gone/report.pdf";
         t.content = u"The report"_qs;
     },
     "RESULT AttachmentFailed 0/0",
     [](const QString& home, const QStringList& out, const QList<Peers::ReceivedMail>& mails,
        const QList<MimeCrossCheck>&) {
         EXPECT_TRUE(mails.isEmpty());
         EXPECT_FALSE(out.filter(home + u"/gone/report.pdf").isEmpty())
             << out.join(u'\n').toStdString();
     }},
};

TEST(MimeMatrix, DeliveredMessagesReadAlikeByTwoStrictReaders) {
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    const auto shard = Testing::TableShard::FromEnvironment();
    for (const Row& row : Rows) {
        if (!shard.Takes(int(&row - Rows)))
            continue;
        SCOPED_TRACE(row.name);
        Peers::SmtpServerOptions held = options;
        held.holdInDataAfter = row.whileHeld ? HeldAfterBytes : 0;
        Peers::SmtpServer server(held);
        ASSERT_TRUE(server.isRunning());
        SendRun run;
        ASSERT_TRUE(run.IsValid());
        run.Account(server.port());
        SendRun::Template t;
        t.to = u"ann@example.org"_qs;
        t.subject = u"Row"_qs;
        row.compose(run.Home(), t);
        run.Save(u"row"_qs, t);

        std::thread holder;
        if (row.whileHeld)
            holder = std::thread([&] {
                EXPECT_TRUE(Testing::PollUntil([&] { return server.arrived() == 1; }, 60000));
                row.whileHeld(run.Home());
                server.release();
            });
        const QStringList out = run.Send(u"row"_qs);
        if (holder.joinable())
            holder.join();
        EXPECT_EQ(out.value(out.size() - 1).toStdString(), row.result)
            << out.join(u'\n').toStdString();
        const QList<Peers::ReceivedMail> mails = server.messages();
        QList<MimeCrossCheck> read;
        for (const Peers::ReceivedMail& mail : mails) {
            read << MimeCrossCheck::Read(mail.file);
            EXPECT_TRUE(read.last().Error.isEmpty()) << read.last().Error.toStdString();
        }
        if (QString::fromLatin1(row.result).startsWith(u"RESULT Sent")) {
            ASSERT_EQ(mails.size(), 1);
        }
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

// Every character set the encoding box offers goes out under a label that the three readers
// read, each text as typed; Windows labels a reader does not know give their standard one, and
// a set no C-library reader knows gives UTF-8.
TEST(MimeMatrix, EveryOfferedCharsetIsReadUnderItsLabel) {
    const QHash<QString, QString> samples = {
        {u"windows-874"_qs, u"ภาษาไทย"_qs},   {u"shift_jis"_qs, u"日本語"_qs},
        {u"gb2312"_qs, u"中文文本"_qs},       {u"ks_c_5601-1987"_qs, u"한국어"_qs},
        {u"big5"_qs, u"中文文本"_qs},         {u"windows-1251"_qs, u"Привет"_qs},
        {u"windows-1253"_qs, u"Καλημέρα"_qs}, {u"windows-1255"_qs, u"שלום"_qs},
        {u"koi8-r"_qs, u"Привет"_qs},         {u"iso-2022-jp"_qs, u"日本語"_qs},
        {u"euc-jp"_qs, u"日本語"_qs},         {u"euc-kr"_qs, u"한국어"_qs},
        {u"hz-gb-2312"_qs, u"中文文本"_qs},   {u"gb18030"_qs, u"中文文本 𠀀"_qs},
        {u"utf-7"_qs, u"Grüße 日本"_qs},
    };
    const QHash<QString, QString> relabelled = {
        {u"ks_c_5601-1987"_qs, u"euc-kr"_qs},
        {u"windows-874"_qs, u"tis-620"_qs},
        {u"hz-gb-2312"_qs, u"utf-8"_qs},
    };
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    SendRun run;
    ASSERT_TRUE(run.IsValid());
    run.Account(server.port());
    for (const Platform::Codepage& set : Platform::CodepageTable()) {
        SCOPED_TRACE(set.BodyCharset.toStdString());
        SendRun::Template t;
        t.to = u"ann@example.org"_qs;
        t.subject = u"Set"_qs;
        t.encoding = set.BodyCharset;
        t.content = u"Hello, "_qs + samples.value(set.BodyCharset);
        run.Save(u"set"_qs, t);
        const qsizetype before = server.messages().size();
        const QStringList out = run.Send(u"set"_qs);
        ASSERT_EQ(out.value(out.size() - 1), u"RESULT Sent 1/1"_qs)
            << out.join(u'\n').toStdString();
        const QList<Peers::ReceivedMail> mails = server.messages();
        ASSERT_EQ(mails.size(), before + 1);
        const MimeCrossCheck read = MimeCrossCheck::Read(mails.last().file);
        EXPECT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
        EXPECT_EQ(read.Parts.value(0)[u"charset"].toString(),
                  relabelled.value(set.BodyCharset, set.BodyCharset));
        EXPECT_EQ(Body(read, u"text/plain"_qs), t.content);
    }
}

} // namespace

namespace {

// A character common readers read otherwise in the chosen set sends the text in UTF-8; text
// without one keeps the set. Python reads each message back to the text typed.
TEST(MimeMatrix, CharactersReadOtherwiseInTheChosenSetGoOutInUtf8) {
    const struct {
        QString charset;
        QString text;
        QString label;
    } cases[] = {
        {u"big5"_qs, u"中文‧文本"_qs, u"utf-8"_qs},
        {u"big5"_qs, u"價格 ￥5 ～ ￡3"_qs, u"utf-8"_qs},
        {u"big5"_qs, u"中文文本"_qs, u"big5"_qs},
        {u"euc-kr"_qs, u"한국어\u3164 뒤의 말"_qs, u"utf-8"_qs},
        {u"ks_c_5601-1987"_qs, u"한국어\u3164 뒤의 말"_qs, u"utf-8"_qs},
        {u"euc-kr"_qs, u"한국어 뒤의 말"_qs, u"euc-kr"_qs},
        {u"gb18030"_qs, u"中文 ḿ"_qs, u"utf-8"_qs},
        {u"gb18030"_qs, u"中文 \uE7C7"_qs, u"utf-8"_qs},
        {u"gb18030"_qs, u"竖排︐"_qs, u"utf-8"_qs},
        {u"gb18030"_qs, u"中文文本 𠀀"_qs, u"gb18030"_qs},
    };
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    SendRun run;
    ASSERT_TRUE(run.IsValid());
    run.Account(server.port());
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.charset + u' ' + c.text).toStdString());
        SendRun::Template t;
        t.to = u"ann@example.org"_qs;
        t.subject = u"Set"_qs;
        t.encoding = c.charset;
        t.content = c.text;
        run.Save(u"set"_qs, t);
        const qsizetype before = server.messages().size();
        const QStringList out = run.Send(u"set"_qs);
        ASSERT_EQ(out.value(out.size() - 1), u"RESULT Sent 1/1"_qs)
            << out.join(u'\n').toStdString();
        const QList<Peers::ReceivedMail> mails = server.messages();
        ASSERT_EQ(mails.size(), before + 1);
        const MimeCrossCheck read = MimeCrossCheck::Read(mails.last().file);
        EXPECT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
        EXPECT_EQ(read.Parts.value(0)[u"charset"].toString(), c.label);
        EXPECT_EQ(Body(read, u"text/plain"_qs), c.text);
    }
}

} // namespace
