// A message composed in the real rich editor, stored as a template's content and sent by the
// test driver: its picture and sound travel as inline parts that the HTML names.
#include "app/editor/BackgroundSound.h"
#include "app/editor/HtmlCommand.h"
#include "app/editor/WebHtmlEditor.h"
#include "foundation/TxtFile.h"
#include "platform/ui/CommonDialogSeam.h"
#include "smtp/HtmlResources.h"
#include "smtp/PictureSource.h"
#include "tests/e2e/SendRun.h"
#include "tests/editor_web/EditorAnswers.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <gtest/gtest.h>

using Peers::MimeReader;
namespace Cmd = Tavrel::HtmlCommand;

namespace {

// Returns the bytes it was given so the caller keeps them for the later hash comparison; a failed
// open is recorded as a non-fatal expectation.
QByteArray WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return bytes;
}

// A small red 4×3 PNG; callers append suffixes such as "spaced" or "odd" so each file's bytes, and
// so its hash, differ.
QByteArray Png() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QString Sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Content-IDs are compared with their angle brackets, so an id "x" matches the header value "<x>".
QJsonObject PartWithId(const QJsonObject& message, const QString& id) {
    for (const QJsonObject& part : MimeReader::parts(message))
        if (part[u"content_id"].toString() == u'<' + id + u'>')
            return part;
    return {};
}

} // namespace

TEST(RichMailE2e, ComposedBodyGoesOutWithItsPictureAndSound) {
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    E2e::SendRun run;
    run.Account(server.port());
    // A folder name with a space and '&' checks that the HTML reference is escaped ("&amp;") and
    // that the path disappears from the sent HTML.
    const QString folder = run.Home() + QStringLiteral("/Pics A&B");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray picture = WriteBytes(folder + "/dot.png", Png());
    const QByteArray sound =
        WriteBytes(folder + "/ring.wav", QByteArray("RIFF\x24\0\0\0WAVE", 12) + "fmt sound bytes");

    Tavrel::WebHtmlEditor editor;
    editor.View()->resize(600, 400);
    editor.View()->show();
    editor.SetDocumentHtml(
        QStringLiteral("<!DOCTYPE html><html><head><style>p.note { color: green; }</style></head>"
                       "<body><p class=\"note\">Hello rich world</p></body></html>"));
    // In "Hello rich world", 0–5 selects "Hello" and 6–10 selects "rich".
    Testing::SelectText(editor, 0, 5);
    ASSERT_TRUE(editor.ExecCommand(Cmd::Bold));
    Testing::SelectText(editor, 6, 10);
    // The test expects 0x0000FF to come out in the sent HTML as color="#ff0000".
    ASSERT_TRUE(editor.ExecCommand(Cmd::ForeColor, Cmd::DefaultBehaviour, 0x0000FFu));
    // 16 is the length of "Hello rich world", so the caret sits after the last word, where the
    // picture goes in.
    Testing::SelectText(editor, 16, 16);
    // The picture command's file dialog is answered with dot.png; the handler is cleared right
    // after, so later dialogs are not answered with it.
    Platform::CommonDialogSeam::SetHandler([&](const Platform::CommonDialogSeam::Request&) {
        Platform::CommonDialogSeam::Answer answer;
        answer.accepted = true;
        answer.files = {folder + "/dot.png"};
        return answer;
    });
    ASSERT_TRUE(editor.ExecCommand(Cmd::Picture));
    Platform::CommonDialogSeam::SetHandler({});
    editor.SetBodyAttribute(QStringLiteral("bgColor"), QStringLiteral("#FFFFCC"));
    bool applied = false;
    ASSERT_TRUE(Tavrel::BackgroundSound::Apply(editor, folder + "/ring.wav", 2,
                                               [&applied] { applied = true; }));
    // Apply reports completion through the callback, so the test waits up to 60 s for it before
    // reading the HTML.
    ASSERT_TRUE(QTest::qWaitFor([&applied] { return applied; }, 60000));
    const QString html = Testing::DocumentHtml(editor);
    ASSERT_TRUE(html.contains(QStringLiteral("Pics A&amp;B/dot.png"))) << html.toStdString();

    E2e::SendRun::Template t;
    t.to = QStringLiteral("ann@example.org");
    t.subject = QStringLiteral("Rich");
    t.rich = true;
    run.Save(QStringLiteral("rich"), t);
    // Save wrote an empty content file; it is overwritten here with the editor's HTML, so Save
    // must come first.
    ASSERT_TRUE(Fundal::TxtFile().WriteByCharset(
        run.Home() + QStringLiteral("/data/Zelo/Korb/data/templates/content_rich.dll"), html,
        QStringLiteral("utf-8")));
    const QStringList out = run.Send(QStringLiteral("rich"));
    ASSERT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT Sent 1/1"))
        << out.join('\n').toStdString();

    const QList<Peers::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject m = MimeReader::read(mails[0].file);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_TRUE(m[u"defects"].toArray().isEmpty());
    // Keeps the last text/html part when there are several.
    QString sent;
    for (const QJsonObject& part : MimeReader::parts(m))
        if (part[u"content_type"].toString() == u"text/html")
            sent = part[u"text"].toString();
    EXPECT_TRUE(sent.contains(QStringLiteral("p.note { color: green; }")));
    EXPECT_TRUE(sent.contains(QStringLiteral("class=\"note\"")));
    EXPECT_TRUE(sent.contains(QStringLiteral("<b>Hello</b>")));
    EXPECT_TRUE(sent.contains(QStringLiteral("color=\"#ff0000\"")));
    EXPECT_TRUE(sent.contains(QStringLiteral("bgcolor=\"#FFFFCC\""), Qt::CaseInsensitive));

    const struct {
        const char* id;
        QByteArray bytes;
    } inline_parts[] = {{"DEDODOVAVAVUVAZID00", picture}, {"QPXBACKGROUNDSOUND", sound}};
    // Each inline part must be named in the HTML as "cid:" plus its id, and the part with that
    // Content-ID must carry the file's exact bytes.
    for (const auto& expected : inline_parts) {
        SCOPED_TRACE(expected.id);
        EXPECT_TRUE(sent.contains(QStringLiteral("cid:") + QLatin1String(expected.id)));
        const QJsonObject part = PartWithId(m, QLatin1String(expected.id));
        ASSERT_FALSE(part.isEmpty()) << sent.toStdString();
        EXPECT_EQ(part[u"sha256"].toString(), Sha256(expected.bytes));
    }
    // The folder path no longer appears in the sent HTML, since the pictures are referenced by cid
    // instead.
    EXPECT_FALSE(sent.contains(QStringLiteral("Pics A&")));
}

// The page and the mail agree on every picture: each form the page shows goes out with its
// bytes, a picture pasted from the clipboard among them; one the page cannot show (relative to
// the program's working folder, not to the page's base) stops the send with a box naming it.
TEST(RichMailE2e, WhatThePageShowsIsWhatIsSent) {
    Peers::SmtpServerOptions options = E2e::LoginServerOptions();
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    E2e::SendRun run;
    run.Account(server.port());
    const QString pics = run.Home() + QStringLiteral("/pics");
    ASSERT_TRUE(QDir().mkpath(pics));
    const QByteArray red = WriteBytes(pics + "/p1.png", Png());
    const QByteArray spaced = WriteBytes(pics + "/a b.png", Png().append("spaced"));
    // The name holds '%', '#' and '?', which in a URL would start an escape, a fragment and a
    // query.
    const QString odd = pics + "/50%41 #1?.png"; // as the picture dialog puts it in
    const QByteArray oddBytes = WriteBytes(odd, Png().append("odd"));
    const QString base64 = QString::fromLatin1(spaced.toBase64());
    // Every form of picture address the page can show, each paired with the bytes it must send:
    // file URLs with and without localhost, a percent-escaped space, a query, a fragment, a path
    // without its leading slash, a data: address and the odd file's reference.
    const struct {
        QString source;
        QByteArray bytes;
    } shown[] = {
        {"file://" + pics + "/p1.png", red},
        {"file://localhost" + pics + "/p1.png", red},
        {pics + "/a%20b.png", spaced},
        {pics + "/p1.png?v=2", red},
        {pics + "/p1.png#x", red},
        {pics.mid(1) + "/p1.png", red},
        {"data:image/png;base64," + base64, spaced},
        {Qpx::PictureSource::ReferenceTo(odd), oddBytes},
    };
    QString body;
    for (const auto& picture : shown)
        body += "<img src=\"" + picture.source + "\">";

    Tavrel::WebHtmlEditor editor;
    editor.View()->resize(600, 400);
    editor.View()->show();
    editor.SetDocumentHtml("<html><body><p>Pictures</p>" + body + "</body></html>");
    // Returns 'loading' until every image has completed, then a comma-joined "shown" or "not
    // shown" for each image in document order.
    const QString everyShown = QStringLiteral(R"JS((function () {
      var all = Array.prototype.slice.call(document.images);
      if (!all.every(function (i) { return i.complete; })) return 'loading';
      return all.map(function (i) { return i.naturalWidth > 0 ? 'shown' : 'not shown'; }).join();
    })())JS");
    // Polls the page for up to 60 s until it stops answering 'loading'.
    const auto pageSays = [&] {
        QString said;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                said = Testing::InPage(editor, everyShown).toString();
                return said != u"loading";
            },
            60000));
        return said;
    };
    // A picture copied as image data alone (as a browser's "Copy Image" may leave it), pasted
    // after the first word: the page holds it as a data: address.
    QImage copied(5, 4, QImage::Format_RGB32);
    copied.fill(Qt::green);
    // A 5×4 green image, different from the red pictures, placed on the clipboard as image data.
    QGuiApplication::clipboard()->setImage(copied);
    // Offset 8 is just after "Pictures", so the pasted image sits before all the others.
    Testing::SelectText(editor, 8, 8);
    editor.View()->setFocus();
    QTest::keyClick(editor.View()->focusProxy(), Qt::Key_V, Qt::ControlModifier);
    static const QRegularExpression pastedData(
        QStringLiteral(R"(src="data:image/png;base64,([^"]+))"));
    QByteArray pasted;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // section() takes the text between the first and second "<img", i.e. the pasted image,
            // the first one in the document.
            const QRegularExpressionMatch match = pastedData.match(
                Testing::DocumentHtml(editor).section(QStringLiteral("<img"), 1, 1));
            pasted = QByteArray::fromBase64(match.captured(1).toLatin1());
            return !pasted.isEmpty();
        },
        60000))
        << Testing::DocumentHtml(editor).left(300).toStdString();
    // Eight listed pictures plus the pasted one: nine "shown" answers.
    QStringList all(std::size(shown) + 1, QStringLiteral("shown"));
    ASSERT_EQ(pageSays(), all.join(u','));

    E2e::SendRun::Template t;
    t.to = QStringLiteral("ann@example.org");
    t.subject = QStringLiteral("Pictures");
    t.rich = true;
    run.Save(QStringLiteral("pics"), t);
    const QString content = run.Home() + "/data/Zelo/Korb/data/templates/content_pics.dll";
    ASSERT_TRUE(Fundal::TxtFile().WriteByCharset(content, Testing::DocumentHtml(editor),
                                                 QStringLiteral("utf-8")));
    QStringList out = run.Send(QStringLiteral("pics"));
    ASSERT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT Sent 1/1"))
        << out.join('\n').toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    const QJsonObject m = MimeReader::read(server.messages()[0].file);
    ASSERT_FALSE(m.isEmpty());
    // Inline ids are numbered in document order, so n = 0 is the pasted picture and n = 1 onward
    // follow the shown list.
    QList<QByteArray> expected{pasted};
    for (const auto& picture : shown)
        expected << picture.bytes;
    for (qsizetype n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(n);
        const QJsonObject part = PartWithId(m, u"DEDODOVAVAVUVAZID0"_qs + QString::number(n));
        EXPECT_EQ(part[u"size"].toInt(), expected[n].size());
        EXPECT_EQ(part[u"sha256"].toString(), Sha256(expected[n]));
    }

    // Where the program started holds p1.png: the page does not look there, and neither does
    // the send.
    const QString started = QDir::currentPath();
    // The driver inherits this current folder, so a bare "p1.png" would resolve against pics if
    // the working folder were consulted.
    ASSERT_TRUE(QDir::setCurrent(pics));
    editor.SetDocumentHtml(QStringLiteral("<html><body><img src=\"p1.png\"></body></html>"));
    EXPECT_EQ(pageSays(), QStringLiteral("not shown"));
    ASSERT_TRUE(Fundal::TxtFile().WriteByCharset(content, Testing::DocumentHtml(editor),
                                                 QStringLiteral("utf-8")));
    out = run.Send(QStringLiteral("pics"));
    // The folder is restored straight after the send, before any assertion that could end the
    // test.
    QDir::setCurrent(started);
    // The unreadable picture stops the send before anything goes out, so the peer still holds only
    // the first test mail.
    EXPECT_EQ(out.value(out.size() - 1), QStringLiteral("RESULT AttachmentFailed 0/0"));
    EXPECT_TRUE(out.filter(QStringLiteral("BOX 1 'p1.png (/p1.png)' cannot be read")).size() == 1)
        << out.join('\n').toStdString();
    EXPECT_EQ(server.messages().size(), 1);
}

// The files the page loads for a body as typed are the files the send reads for it: the page
// (Chromium) is asked which picture files it loaded, the send's reading of the same text is
// compared with that.
TEST(RichMailE2e, TheSendReadsTheFilesThePageLoadsForATypedBody) {
    // No peer is needed: only the page's loads and TakePictures' reading of the same text are
    // compared.
    QTemporaryDir home;
    const QString pics = home.filePath("pics");
    ASSERT_TRUE(QDir().mkpath(pics + "/files"));
    for (const QString& name : {u"p1.png"_qs, QStringLiteral("caf\u00E9.png"), u"files/p1.png"_qs})
        WriteBytes(pics + u'/' + name, Png());
    // %1 is the absolute pics folder and %2 the same without its leading slash. The bodies cover a
    // base before and after the image, named entities with and without ';', numeric-entity
    // slashes, the <image> tag, relative file: URLs, SVG and MathML content, control characters
    // and non-file schemes; the expected answer comes from the page, not from the test.
    const QString bodies[] = {
        u"<base href=\"file://%1/\"><img src=\"p1.png\">"_qs,
        u"<img src=\"p1.png\"><base href=\"%1/\">"_qs,
        u"<img src=\"%1/caf&eacute;.png\">"_qs,
        u"<img src=\"%1/caf&eacute.png\">"_qs,
        u"<img src=\"%1/p1&period;png\">"_qs,
        u"<img src=\"&#47;%2/p1.png\"><img src=\"&#x2F%2/files/p1.png\">"_qs,
        u"<image src=\"%1/p1.png\">"_qs,
        u"<img src=\"file:files/p1.png\">"_qs,
        u"<base href=\"%1/doc.html\"><img src=\"file:files/p1.png\">"_qs,
        u"<svg><style><img src=\"%1/p1.png\"></style></svg>"_qs,
        u"<svg><title><img src=\"%1/p1.png\"></title><image src=\"%1/files/p1.png\"/></svg>"_qs,
        u"<svg><desc><style><img src=\"%1/p1.png\"></style></desc></svg>"_qs,
        u"<img src=\"&#1; %1/p1.png\t\"><img src=\"%1/fi\nles/p1.png\">"_qs,
        u"<img src=\"about:blank\"><img src=\"javascript:void(0)\">"_qs,
        u"<math><mi><style><img src=\"%1/files/p1.png\"></style></mi></math>"_qs,
    };
    // Returns 'loading' until all images complete, then a sorted JSON array of the decoded file
    // paths of the images that actually loaded.
    const QString loaded = QStringLiteral(R"JS((function () {
      var all = Array.prototype.slice.call(document.images);
      if (!all.every(function (i) { return i.complete; })) return 'loading';
      return JSON.stringify(all.filter(function (i) { return i.naturalWidth > 0; })
          .map(function (i) { return decodeURIComponent(new URL(i.currentSrc).pathname); })
          .sort());
    })())JS");
    Tavrel::WebHtmlEditor editor;
    editor.View()->resize(600, 400);
    editor.View()->show();
    for (const QString& form : bodies) {
        const QString body = QString(form).arg(pics, pics.mid(1));
        SCOPED_TRACE(body.toStdString());
        editor.SetDocumentHtml(u"<html><body><p>Pictures</p>"_qs + body + u"</body></html>"_qs);
        QString said;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                said = Testing::InPage(editor, loaded).toString();
                // An empty answer is treated like 'loading' and polled again.
                return said != u"loading" && !said.isEmpty();
            },
            60000));
        // A copy of the body is handed over, so the typed form stays intact for the trace.
        QString text = body;
        QStringList read;
        for (const Qpx::PictureSource& source : Qpx::HtmlResources::TakePictures(text))
            if (source.kind() == Qpx::PictureSource::Kind::File && source.Readable())
                read << source.Path();
        read.sort();
        // Both sides are sorted compact JSON arrays, e.g. "[]" when neither loads anything, so the
        // two texts compare directly.
        EXPECT_EQ(QJsonDocument(QJsonArray::fromStringList(read)).toJson(QJsonDocument::Compact),
                  said.toUtf8());
    }
}
