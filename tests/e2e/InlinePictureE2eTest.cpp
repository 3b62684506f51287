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

// What the page shows goes out inline, SVG included, and no path of the sender's machine reaches
// the recipient: a srcset or <source> beside the img's own picture is dropped, a file: base is
// resolved and removed, and any other local reference stops the send with a box naming it.
TEST(InlinePictureE2e, WhatThePageShowsGoesOutAndNoLocalPathDoes) {
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    E2e::SendRun run;
    run.Account(server.port());
    const QString pics = run.Home() + u"/pics";
    ASSERT_TRUE(QDir().mkpath(pics));
    const QByteArray red = Png("red");
    const QByteArray big = Png("big");
    const QByteArray svg = "<?xml version=\"1.0\"?>\n<!-- a square -->\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                           "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>\n";
    ASSERT_TRUE(Write(pics + u"/p1.png", red));
    ASSERT_TRUE(Write(pics + u"/big.png", big));
    ASSERT_TRUE(Write(pics + u"/logo.svg", svg));
    ASSERT_TRUE(Write(pics + u"/notes.pdf", "%PDF-1.7"));
    const QString base = u"<base href=\"file://"_qs + pics + u"/\">"_qs;

    const struct {
        const char* form;
        QString body;
        QByteArray picture; // empty: refused, naming `named`
        QByteArray type = "image/png";
        QString named = {};
    } cases[] = {
        {"SVG file", u"<img src=\"%1/logo.svg\">"_qs, svg, "image/svg+xml"},
        {"SVG as data",
         u"<img src=\"data:image/svg+xml;base64,"_qs + QString::fromLatin1(svg.toBase64()) + u"\">",
         svg, "image/svg+xml"},
        {"srcset beside the source", u"<img src=\"%1/p1.png\" srcset=\"%1/big.png 2x\">"_qs, red},
        {"picture element",
         u"<picture><source srcset=\"%1/big.png\" type=\"image/png\"><img src=\"%1/p1.png\">"
         "</picture>"_qs,
         red},
        {"file base", base + u"<img src=\"p1.png\">"_qs, red},
        {"srcset alone", u"<img srcset=\"%1/p1.png\">"_qs, {}, {}, u"%1/p1.png"_qs},
        {"link to a local file",
         u"<a href=\"file://%1/notes.pdf\">notes</a>"_qs,
         {},
         {},
         u"file://%1/notes.pdf (%1/notes.pdf)"_qs},
        {"relative link under a file base",
         base + u"<img src=\"p1.png\"><a href=\"notes.pdf\">notes</a>"_qs,
         {},
         {},
         u"notes.pdf (%1/notes.pdf)"_qs},
        {"picture in a style",
         u"<p style=\"background: url('%1/p1.png')\">x</p>"_qs,
         {},
         {},
         u"%1/p1.png"_qs},
    };
    int delivered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        E2e::SendRun::Template t;
        t.to = QStringLiteral("ann@example.org");
        t.subject = QString::fromLatin1(c.form);
        t.rich = true;
        t.content = u"<html><body>"_qs + QString(c.body).replace(u"%1"_qs, pics) +
                    u"<p>Look</p></body></html>"_qs;
        run.Save(QStringLiteral("pic"), t);
        const QStringList out = run.Send(QStringLiteral("pic"));
        const QList<Peers::ReceivedMail> mails = server.messages();
        if (c.picture.isEmpty()) {
            EXPECT_EQ(out.value(out.size() - 1), u"RESULT Refused 0/0"_qs)
                << out.join('\n').toStdString();
            EXPECT_TRUE(out.join('\n').contains(
                u"The message refers to local files that cannot be sent with it; remove them or "
                "give their web addresses:\n"_qs +
                QString(c.named).replace(u"%1"_qs, pics)))
                << out.join('\n').toStdString();
            EXPECT_EQ(mails.size(), delivered);
            continue;
        }
        ASSERT_EQ(out.value(out.size() - 1), u"RESULT Sent 1/1"_qs) << out.join('\n').toStdString();
        ASSERT_EQ(mails.size(), ++delivered);
        EXPECT_FALSE(mails.last().data.contains(run.Home().toUtf8()));
        const QJsonObject m = MimeReader::read(mails.last().file);
        ASSERT_FALSE(m.isEmpty());
        EXPECT_TRUE(m[u"defects"].toArray().isEmpty());
        const QString html = HtmlText(m);
        EXPECT_FALSE(html.contains(run.Home())) << html.toStdString();
        EXPECT_FALSE(html.contains(u"srcset"_qs)) << html.toStdString();
        EXPECT_TRUE(html.contains(u"src=cid:DEDODOVAVAVUVAZID00"_qs)) << html.toStdString();
        QList<QJsonObject> pictures;
        for (const QJsonObject& part : MimeReader::parts(m))
            if (!part[u"content_id"].toString().isEmpty())
                pictures << part;
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures[0][u"content_id"].toString(), u"<DEDODOVAVAVUVAZID00>"_qs);
        EXPECT_EQ(pictures[0][u"content_type"].toString(), QString::fromLatin1(c.type));
        EXPECT_EQ(pictures[0][u"sha256"].toString(), Sha256(c.picture));
    }
}
