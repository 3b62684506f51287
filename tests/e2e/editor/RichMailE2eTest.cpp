// A message composed in the real rich editor, stored as a template's content and sent by the
// test driver: its picture and sound travel as inline parts that the HTML names.
#include "app/editor/BackgroundSound.h"
#include "app/editor/HtmlCommand.h"
#include "app/editor/WebHtmlEditor.h"
#include "foundation/TxtFile.h"
#include "platform/ui/CommonDialogSeam.h"
#include "tests/e2e/SendRun.h"
#include "tests/editor_web/EditorAnswers.h"
#include "tests/support/peers/MimeReader.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/TestCa.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QWebEngineView>

#include <gtest/gtest.h>

using Peers::MimeReader;
namespace Cmd = Tavrel::HtmlCommand;

namespace {

QByteArray WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return bytes;
}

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

QJsonObject PartWithId(const QJsonObject& message, const QString& id) {
    for (const QJsonObject& part : MimeReader::parts(message))
        if (part[u"content_id"].toString() == u'<' + id + u'>')
            return part;
    return {};
}

} // namespace

TEST(RichMailE2e, ComposedBodyGoesOutWithItsPictureAndSound) {
    Peers::TestCa::trusted();
    Peers::SmtpServerOptions options;
    options.mode = Peers::SmtpMode::StartTls;
    options.authRequired = true;
    Peers::SmtpServer server(options);
    ASSERT_TRUE(server.isRunning());
    E2e::SendRun run;
    run.Account(server.port());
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
    Testing::SelectText(editor, 0, 5);
    ASSERT_TRUE(editor.ExecCommand(Cmd::Bold));
    Testing::SelectText(editor, 6, 10);
    ASSERT_TRUE(editor.ExecCommand(Cmd::ForeColor, Cmd::DefaultBehaviour, 0x0000FFu));
    Testing::SelectText(editor, 16, 16);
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
    ASSERT_TRUE(QTest::qWaitFor([&applied] { return applied; }, 60000));
    const QString html = Testing::DocumentHtml(editor);
    ASSERT_TRUE(html.contains(QStringLiteral("Pics A&amp;B/dot.png"))) << html.toStdString();

    E2e::SendRun::Template t;
    t.to = QStringLiteral("ann@example.org");
    t.subject = QStringLiteral("Rich");
    t.rich = true;
    run.Save(QStringLiteral("rich"), t);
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
    for (const auto& expected : inline_parts) {
        SCOPED_TRACE(expected.id);
        EXPECT_TRUE(sent.contains(QStringLiteral("cid:") + QLatin1String(expected.id)));
        const QJsonObject part = PartWithId(m, QLatin1String(expected.id));
        ASSERT_FALSE(part.isEmpty()) << sent.toStdString();
        EXPECT_EQ(part[u"sha256"].toString(), Sha256(expected.bytes));
    }
    EXPECT_FALSE(sent.contains(QStringLiteral("Pics A&")));
}
