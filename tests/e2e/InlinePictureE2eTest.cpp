// Pictures an HTML body refers to in every form the editor's page shows them, sent by the test
// driver through the send procedure to a real SMTP server and read back by a real MIME reader:
// each picture's bytes go inline, or a box names it and nothing is sent.
#include "tests/e2e/SendRun.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>

using Peers::MimeReader;

namespace {

// A picture by its first bytes, told apart by the rest.
QByteArray Png(const QByteArray& rest) {
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + rest;
}

QString Sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString HtmlText(const QJsonObject& message) {
    for (const QJsonObject& part : MimeReader::parts(message))
        if (part[u"content_type"].toString() == u"text/html")
            return part[u"text"].toString();
    return {};
}

} // namespace

TEST(InlinePictureE2e, EveryFormThePageShowsGoesOutWithItsBytesOrIsNamedAndNothingIsSent) {
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    E2e::SendRun run;
    run.Account(server.port());
    const QString pics = run.Home() + u"/pics";
    ASSERT_TRUE(QDir().mkpath(pics));
    const QByteArray red = Png("red");
    const QByteArray blue = Png("blue");
    ASSERT_TRUE(Write(pics + u"/p1.png", red));
    ASSERT_TRUE(Write(pics + u"/a b.png", blue));
    const QString relative = pics.mid(1); // the page's base is the root

    const struct {
        const char* form;
        QString source;
        QByteArray bytes; // empty: refused, naming `named`
        QString named = {};
    } cases[] = {
        {"file URL", u"file://"_qs + pics + u"/p1.png", red},
        {"file URL on localhost", u"file://localhost"_qs + pics + u"/p1.png", red},
        {"percent-escaped name", pics + u"/a%20b.png", blue},
        {"percent-escaped file URL", u"file://"_qs + pics + u"/a%20b.png", blue},
        {"query", pics + u"/p1.png?v=2", red},
        {"fragment", pics + u"/p1.png#x", red},
        {"relative to the page's base", relative + u"/p1.png", red},
        {"pasted from a browser as data", u"data:image/png;base64,"_qs + blue.toBase64(), blue},
        {"relative, only in the working folder", u"p1.png"_qs, {}, u"p1.png (/p1.png)"_qs},
        {"missing",
         u"file://"_qs + pics + u"/gone.png",
         {},
         u"file://"_qs + pics + u"/gone.png (" + pics + u"/gone.png)"},
        {"on another host", u"file://server/share/p1.png"_qs, {}, u"file://server/share/p1.png"_qs},
    };
    // The driver runs where the relative picture would be found if the working folder counted.
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pics));
    int delivered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        E2e::SendRun::Template t;
        t.to = QStringLiteral("ann@example.org");
        t.subject = QString::fromLatin1(c.form);
        t.rich = true;
        t.content = u"<html><body><p>Look: <img src=\""_qs + c.source + u"\"></p></body></html>";
        run.Save(QStringLiteral("pic"), t);
        const QStringList out = run.Send(QStringLiteral("pic"));
        const QList<Peers::ReceivedMail> mails = server.messages();
        if (c.bytes.isEmpty()) {
            EXPECT_EQ(out.value(out.size() - 1), u"RESULT AttachmentFailed 0/0"_qs)
                << out.join('\n').toStdString();
            EXPECT_TRUE(out.contains(u"BOX 1 '"_qs + c.named +
                                     u"' cannot be read (moved, deleted or not readable), so the "
                                     "message cannot carry it; nothing was sent. Please restore "
                                     "the picture or remove it from the message."_qs))
                << out.join('\n').toStdString();
            EXPECT_EQ(mails.size(), delivered);
            continue;
        }
        ASSERT_EQ(out.value(out.size() - 1), u"RESULT Sent 1/1"_qs) << out.join('\n').toStdString();
        ASSERT_EQ(mails.size(), ++delivered);
        const QJsonObject m = MimeReader::read(mails.last().file);
        ASSERT_FALSE(m.isEmpty());
        EXPECT_TRUE(m[u"defects"].toArray().isEmpty());
        EXPECT_TRUE(HtmlText(m).contains(u"<img src=cid:DEDODOVAVAVUVAZID00>"_qs))
            << HtmlText(m).toStdString();
        QJsonObject picture;
        for (const QJsonObject& part : MimeReader::parts(m))
            if (part[u"content_id"].toString() == u"<DEDODOVAVAVUVAZID00>")
                picture = part;
        EXPECT_EQ(picture[u"size"].toInt(), c.bytes.size());
        EXPECT_EQ(picture[u"sha256"].toString(), Sha256(c.bytes));
    }
    QDir::setCurrent(started);
}

// A remote picture keeps its address and travels as no part.
TEST(InlinePictureE2e, RemotePicturesStayAsTheyAre) {
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    E2e::SendRun run;
    run.Account(server.port());
    E2e::SendRun::Template t;
    t.to = QStringLiteral("ann@example.org");
    t.rich = true;
    t.content = QStringLiteral("<p><img src=\"https://example.org/a.png?v=2\"></p>");
    run.Save(QStringLiteral("remote"), t);
    const QStringList out = run.Send(QStringLiteral("remote"));
    ASSERT_EQ(out.value(out.size() - 1), u"RESULT Sent 1/1"_qs) << out.join('\n').toStdString();
    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject m = MimeReader::read(mails[0].file);
    EXPECT_TRUE(HtmlText(m).contains(u"<img src=\"https://example.org/a.png?v=2\">"_qs));
    EXPECT_EQ(MimeReader::parts(m).size(), 2); // the container and the HTML
}
