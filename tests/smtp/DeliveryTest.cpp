// Real messages through every way the component reaches a server, read back by a real parser.
#include "smtp/SMTP.h"
#include "tests/smtp/SmtpEvents.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/SocksProxy.h"
#include "tests/support/peers/TestCa.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

using namespace Qpx;

namespace {

// Direct connects to the server itself; the two Socks routes go through the test proxy, the second
// one with a user name and password.
enum class Route { Direct, Socks, SocksWithUser };

// One test parameter combination: route, secure protocol, and whether the server requires a logon.
struct Way {
    Route route;
    enuProtocol protocol;
    bool logon;
};

// Indexes protocols by the enuProtocol value, so it assumes qpxNone, qpxSSL and qpxTLS are 0, 1
// and 2 in that order.
std::string wayName(const testing::TestParamInfo<Way>& info) {
    const char* routes[] = {"Direct", "Socks", "SocksUser"};
    const char* protocols[] = {"Plain", "Ssl", "StartTls"};
    return std::string(routes[int(info.param.route)]) + protocols[info.param.protocol] +
           (info.param.logon ? "Auth" : "NoAuth");
}

// Hex SHA-256 of the bytes, so each received part can be compared with the file written in SetUp.
QString sha256(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

std::shared_ptr<Contact> contact(const QString& name, const QString& address) {
    auto c = std::make_shared<Contact>();
    c->DispName(name);
    c->EmailAddr(address);
    return c;
}

// Each test gets a fresh temporary folder holding the files the message embeds and attaches, with
// their bytes kept in files for comparison.
class Delivery : public testing::TestWithParam<Way> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Peers::TestCa::trusted().isValid());
        ASSERT_TRUE(dir.isValid());
        // Inline files go out only as what their first bytes show them to be.
        files["pic1.gif"] = "GIF89a" + randomBytes(3000);
        files["pic2 space.png"] = "\x89PNG\r\n\x1a\n" + randomBytes(1500);
        files["bg.jpg"] = "\xFF\xD8\xFF\xE0" + randomBytes(5000);
        // The explicit length of 12 is needed because the literal contains NUL bytes, which would
        // otherwise end it early.
        files["sound.wav"] = QByteArray("RIFF\x10\0\0\0WAVE", 12) + randomBytes(700);
        // The 17 extra bytes keep the size off a round number.
        files["report.bin"] = randomBytes(200 * 1024 + 17);
        // A zero-byte attachment checks that an empty file still arrives as its own part.
        files["empty.txt"] = QByteArray();
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile file(dir.filePath(it.key()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
    }

    // Random content means any changed, dropped or reordered byte shows up in the hash comparison.
    static QByteArray randomBytes(int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

    // Fills every address field with non-ASCII names, a quoted name and an empty name, and adds an
    // emoji subject. The HTML body uses a local background, two local pictures (one with a space
    // in its name), a remote picture and a background sound.
    void fill(Message& msg) {
        msg.SenderAddress("sender@example.org");
        msg.CustomSender(contact("Jörg Müller", "sender@example.org"));
        msg.ReplyTo(contact("Antwort", "reply@example.org"));
        msg.Receivers()->Add(contact("Anna \"Q\" Smith", "anna@example.org"));
        msg.Receivers()->Add(contact("", "bob@example.org"));
        msg.CC()->Add(contact("Café Crème", "cc@example.org"));
        msg.BCC()->Add(contact("Hidden", "hidden@example.org"));
        msg.Subject(QStringLiteral("Grüße — Bericht ✓ 😀"));
        msg.MsgType(qpxHTML);
        msg.Content(QStringLiteral("<html><body background=\"%1\"><p>Hallo Welt</p>"
                                   "<img src=\"%2\"><img src=\"https://example.org/remote.png\">"
                                   "<img alt=\"two\" src=\"%3\"><bgsound src=\"%4\"></body></html>")
                        .arg(dir.filePath("bg.jpg"), dir.filePath("pic1.gif"),
                             dir.filePath("pic2 space.png"), dir.filePath("sound.wav")));
        // report.bin is attached under a non-ASCII file name, while empty.txt keeps its own name.
        for (const char* name : {"report.bin", "empty.txt"}) {
            auto attach = std::make_shared<Attach>();
            attach->FileName(name == QLatin1String("report.bin") ? QStringLiteral("Bericht äöü.bin")
                                                                 : QString::fromLatin1(name));
            attach->FullName(dir.filePath(name));
            msg.Attachs()->Add(attach);
        }
    }

    QTemporaryDir dir;
    QMap<QString, QByteArray> files;
};

} // namespace

TEST_P(Delivery, MessageArrivesWhole) {
    const Way way = GetParam();
    Peers::SmtpServerOptions options;
    options.mode = way.protocol == qpxSSL   ? Peers::SmtpMode::Tls
                   : way.protocol == qpxTLS ? Peers::SmtpMode::StartTls
                                            : Peers::SmtpMode::Plain;
    options.authRequired = way.logon;
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    std::unique_ptr<Peers::SocksProxy> proxy;
    if (way.route != Route::Direct) {
        proxy = way.route == Route::SocksWithUser
                    ? std::make_unique<Peers::SocksProxy>("puser", "ppass")
                    : std::make_unique<Peers::SocksProxy>();
        ASSERT_TRUE(proxy->isRunning());
    }

    SMTP smtp;
    SmtpEvents events(smtp);
    smtp.Protocol(way.protocol);
    if (proxy) {
        smtp.ProxyHost("127.0.0.1");
        smtp.ProxyPort(proxy->port());
        if (way.route == Route::SocksWithUser) {
            smtp.ProxyUser("puser");
            smtp.ProxyPasswd("ppass");
        }
    }
    if (way.logon) {
        smtp.SMTPUser("user");
        smtp.SMTPPasswd("secret");
    }
    Message msg;
    fill(msg);
    const QString content = msg.Content();

    smtp.Connect("127.0.0.1", server.port());
    ASSERT_EQ(smtp.State(), qpxConnected) << smtp.ErrDesc().toStdString();
    EXPECT_EQ(smtp.SMTPPort(), server.port());
    EXPECT_TRUE(smtp.SendMsg(msg));
    smtp.Disconnect();
    EXPECT_EQ(smtp.State(), qpxClosed);
    EXPECT_TRUE(events.errors.isEmpty());
    // Sending must leave the caller's message content as it was before the send.
    EXPECT_EQ(msg.Content(), content);

    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const Peers::ReceivedMail& mail = mails.first();
    EXPECT_EQ(mail.mailFrom, "sender@example.org");
    EXPECT_EQ(mail.rcptTos, (QStringList{"anna@example.org", "bob@example.org", "cc@example.org",
                                         "hidden@example.org"}));
    EXPECT_EQ(mail.authUser, way.logon ? "user" : "");
    EXPECT_EQ(mail.tls, way.protocol != qpxNone);

    const QJsonObject parsed = Peers::MimeReader::read(mail.file);
    ASSERT_FALSE(parsed.isEmpty());
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
    EXPECT_EQ(parsed["headers"]["subject"].toString(), msg.Subject());
    EXPECT_EQ(parsed["addresses"]["from"][0]["name"].toString(), "Jörg Müller");
    EXPECT_EQ(parsed["addresses"]["reply-to"][0]["addr"].toString(), "reply@example.org");
    EXPECT_EQ(parsed["addresses"]["to"][0]["name"].toString(), "Anna \"Q\" Smith");
    // A contact with an empty display name arrives with the local part of its address as its name.
    EXPECT_EQ(parsed["addresses"]["to"][1]["name"].toString(), "bob");
    EXPECT_EQ(parsed["addresses"]["cc"][0]["name"].toString(), "Café Crème");
    EXPECT_FALSE(parsed["addresses"].toObject().contains("bcc"));
    EXPECT_FALSE(mail.data.contains("hidden@example.org"));

    const QList<QJsonObject> parts = Peers::MimeReader::parts(parsed);
    // mixed, related: html, 2 pictures, background, sound; 2 attachments
    ASSERT_EQ(parts.size(), 9);
    EXPECT_EQ(parts[0]["content_type"].toString(), "multipart/mixed");
    EXPECT_EQ(parts[1]["content_type"].toString(), "multipart/related");
    EXPECT_EQ(parts[2]["content_type"].toString(), "text/html");
    EXPECT_EQ(parts[2]["charset"].toString(), "utf-8");
    const QString html = parts[2]["text"].toString();
    EXPECT_TRUE(html.contains("src=\"https://example.org/remote.png\""));
    EXPECT_TRUE(html.contains("Hallo Welt"));
    const struct {
        const char* cid;
        const char* file;
        const char* type;
    } inlines[] = {{"DEDODOVAVAVUVAZID00", "pic1.gif", "image/gif"},
                   {"DEDODOVAVAVUVAZID01", "pic2 space.png", "image/png"},
                   {"QPXBACKGROUNDPICTURE", "bg.jpg", "image/jpeg"},
                   {"QPXBACKGROUNDSOUND", "sound.wav", "audio/wav"}};
    // Parts 3 to 6 are in a fixed order: the two pictures, then the background, then the sound.
    // Each must be inline, be referenced from the HTML as cid: with its content ID, and match its
    // file's hash.
    for (int i = 0; i < 4; ++i) {
        const QJsonObject& part = parts[3 + i];
        EXPECT_EQ(part["content_type"].toString(), inlines[i].type);
        EXPECT_EQ(part["filename"].toString(), inlines[i].file);
        EXPECT_EQ(part["disposition"].toString(), "inline");
        EXPECT_TRUE(html.contains(QStringLiteral("cid:") + inlines[i].cid)) << inlines[i].cid;
        EXPECT_EQ(part["content_id"].toString(), QStringLiteral("<%1>").arg(inlines[i].cid));
        EXPECT_EQ(part["sha256"].toString(), sha256(files[inlines[i].file])) << inlines[i].file;
    }
    EXPECT_EQ(parts[7]["filename"].toString(), "Bericht äöü.bin");
    EXPECT_EQ(parts[7]["disposition"].toString(), "attachment");
    EXPECT_EQ(parts[7]["size"].toInt(), files["report.bin"].size());
    EXPECT_EQ(parts[7]["sha256"].toString(), sha256(files["report.bin"]));
    EXPECT_EQ(parts[8]["filename"].toString(), "empty.txt");
    EXPECT_EQ(parts[8]["size"].toInt(), 0);
}

// Every combination of 3 routes, 3 protocols and logon on or off, which gives 18 test instances.
INSTANTIATE_TEST_SUITE_P(EveryWay, Delivery, testing::ValuesIn([] {
                             std::vector<Way> ways;
                             for (Route route : {Route::Direct, Route::Socks, Route::SocksWithUser})
                                 for (enuProtocol protocol : {qpxNone, qpxSSL, qpxTLS})
                                     for (bool logon : {false, true})
                                         ways.push_back({route, protocol, logon});
                             return ways;
                         }()),
                         wayName);
