// The rich body's editor on a real WebEngine page: commands by their DOM effect, and documents
// that come back as they went in.
#include "app/editor/WebHtmlEditor.h"
#include "app/editor/DefaultFont.h"
#include "app/editor/HtmlCommand.h"

#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/FontDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using Tavrel::WebHtmlEditor;
namespace Cmd = Tavrel::HtmlCommand;

namespace {

struct EditorForm {
    EditorForm() {
        editor.View()->resize(600, 400);
        editor.View()->show();
    }
    WebHtmlEditor editor;
};

QString Body(const WebHtmlEditor& editor) {
    const QString html = editor.DocumentHtml();
    const qsizetype start = html.indexOf("<body");
    return html.mid(start);
}

} // namespace

TEST(WebHtmlEditor, CommandsByTheirEffect) {
    Platform::InputBoxSeam::SetHandler([](const QString&, const QString&, const QString&) {
        return QStringLiteral("http://x.org/");
    });
    Platform::FontDialogSeam::SetHandler([](const QFont& initial, const QString&) {
        QFont font(QStringLiteral("Courier New"));
        font.setPointSize(24);
        font.setBold(!initial.bold());
        return std::optional<QFont>(font);
    });
    Platform::CommonDialogSeam::SetHandler([](const Platform::CommonDialogSeam::Request&) {
        Platform::CommonDialogSeam::Answer answer;
        answer.accepted = true;
        answer.files = {"/home/u/A&B pics/p 1.png"};
        return answer;
    });
    const struct {
        int command;
        QVariant argument;
        const char* effect; // a fragment of the body after the command on the selected word
    } cases[] = {
        {Cmd::Bold, {}, "<b>word</b>"},
        {Cmd::Italic, {}, "<i>word</i>"},
        {Cmd::Underline, {}, "<u>word</u>"},
        {Cmd::FontSize, "5", "<font size=\"5\">word</font>"},
        {Cmd::FontName, "Courier New", "face=\"Courier New\""},
        {Cmd::ForeColor, 0x0000FFu, "color=\"#ff0000\""},
        {Cmd::BackColor, 0x00FF00u, "background-color: rgb(0, 255, 0)"},
        {Cmd::Centre, {}, "text-align: center"},
        {Cmd::AlignRight, {}, "text-align: right"},
        {Cmd::Indent, {}, "<blockquote"},
        {Cmd::NumberedList, {}, "<ol><li>word</li></ol>"},
        {Cmd::BulletedList, {}, "<ul><li>word</li></ul>"},
        {Cmd::Hyperlink, {}, "<a href=\"http://x.org/\">word</a>"},
        {Cmd::Picture, {}, "src=\"/home/u/A&amp;B pics/p 1.png\""},
        {Cmd::Font, {}, "<font face=\"Courier New\" size=\"6\"><b>word</b></font>"},
        {Cmd::Delete, {}, "<body></body>"},
    };
    for (const auto& c : cases) {
        EditorForm form;
        form.editor.SetDocumentHtml("<html><body>word</body></html>");
        ASSERT_TRUE(form.editor.ExecCommand(Cmd::SelectAll));
        QSignalSpy changed(&form.editor, &WebHtmlEditor::DocumentChanged);
        EXPECT_TRUE(form.editor.ExecCommand(c.command, 0, c.argument)) << c.command;
        EXPECT_TRUE(Body(form.editor).contains(QString::fromUtf8(c.effect)))
            << c.command << ": " << Body(form.editor).toStdString();
        EXPECT_GE(changed.count(), 1) << c.command;
    }
    Platform::InputBoxSeam::SetHandler({});
    Platform::CommonDialogSeam::SetHandler({});
    Platform::FontDialogSeam::SetHandler({});
}

TEST(WebHtmlEditor, UndoUnlinkOutdentAndRefusals) {
    EditorForm form;
    form.editor.SetDocumentHtml("<html><body><a href=\"http://a/\">link</a></body></html>");
    ASSERT_TRUE(form.editor.ExecCommand(Cmd::SelectAll));
    EXPECT_TRUE(form.editor.ExecCommand(Cmd::Unlink));
    EXPECT_FALSE(Body(form.editor).contains("<a "));
    EXPECT_TRUE(form.editor.ExecCommand(Cmd::Undo));
    EXPECT_TRUE(Body(form.editor).contains("<a href=\"http://a/\">link</a>"));
    EXPECT_FALSE(form.editor.ExecCommand(Cmd::Hyperlink, Cmd::DontPrompt)) << "no address";
    EXPECT_FALSE(form.editor.ExecCommand(4242));
}

TEST(WebHtmlEditor, DocumentsComeBackAsTheyWentIn) {
    const QString fixture = QStringLiteral(
        "<!DOCTYPE html>\r\n"
        "<!-- before html -->\r\n"
        "<html><head><style>p.note { color: red; }</style><!-- in head --></head>"
        "<body background=\"/home/u/A&amp;B/back ground.jpg\" bgcolor=\"#ffeedd\">"
        "<p class=\"note\">Grüße, Привет, 你好</p><!-- in body -->"
        "<img src=\"/home/u/A&amp;B/pic 1.png\"><img src=\"https://example.org/r.png\">"
        "<bgsound src=\"/home/u/ding.wav\" loop=\"2\">"
        "</body></html>");
    EditorForm form;
    form.editor.SetDocumentHtml(fixture);
    const QString first = form.editor.DocumentHtml();
    for (const char* part :
         {"<!DOCTYPE html>", "<!-- before html -->", "p.note { color: red; }", "<!-- in head -->",
          "class=\"note\"", "<!-- in body -->", "background=\"/home/u/A&amp;B/back ground.jpg\"",
          "bgcolor=\"#ffeedd\"", "src=\"/home/u/A&amp;B/pic 1.png\"",
          "src=\"https://example.org/r.png\"", "<bgsound", "Grüße, Привет, 你好"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(part))) << part << "\n" << first.toStdString();
    form.editor.SetDocumentHtml(first);
    EXPECT_EQ(form.editor.DocumentHtml(), first) << "a second trip changes nothing";

    form.editor.SetBodyAttribute("bgColor", "#000080");
    EXPECT_TRUE(form.editor.DocumentHtml().contains("bgcolor=\"#000080\""));
    form.editor.RemoveBodyAttribute("background");
    EXPECT_FALSE(form.editor.DocumentHtml().contains("background="));
}

TEST(WebHtmlEditor, LargeDocumentLoadsAndReadsBack) {
    const QString line = QString(1000, QChar('x'));
    QString paragraphs;
    while (paragraphs.size() < 3 * 1024 * 1024)
        paragraphs += QStringLiteral("<p>%1 %2</p>").arg(paragraphs.size()).arg(line);
    EditorForm form;
    form.editor.SetDocumentHtml("<html><body>" + paragraphs + "</body></html>");
    const QString back = form.editor.DocumentHtml();
    EXPECT_TRUE(back.contains(paragraphs)) << back.size();
}

TEST(WebHtmlEditor, TextOfDocumentsAndInsertions) {
    EditorForm form;
    EXPECT_EQ(form.editor.RenderedText("<p>one</p><p>two<br>three</p><style>x{}</style>"),
              "one\r\ntwo\r\nthree");
    form.editor.SetDocumentHtml("<html><body><p>hello</p></body></html>");
    form.editor.InsertText("<b>not bold</b> ");
    EXPECT_TRUE(Body(form.editor).contains("&lt;b&gt;not bold&lt;/b&gt; hello"));
    form.editor.InsertHtml("<i>it</i>");
    EXPECT_TRUE(Body(form.editor).contains("<i>it</i>"));
    EXPECT_TRUE(form.editor.RenderedText().contains("<b>not bold</b> ithello"))
        << form.editor.RenderedText().toStdString() << Body(form.editor).toStdString();
    EXPECT_EQ(WebHtmlEditor::HtmlColor(0x00336699), "#996633");
}

TEST(WebHtmlEditor, InputReachesTheProgramWithPageScriptsOff) {
    EditorForm form;
    form.editor.SetDocumentHtml("<html><body><p>typed here</p></body></html>");
    QApplication::processEvents();
    QWidget* input = form.editor.View()->focusProxy();
    ASSERT_NE(input, nullptr);
    QSignalSpy clicked(&form.editor, &WebHtmlEditor::Clicked);
    QSignalSpy keys(&form.editor, &WebHtmlEditor::KeyPressed);
    QSignalSpy moved(&form.editor, &WebHtmlEditor::MouseMoved);
    QSignalSpy changed(&form.editor, &WebHtmlEditor::DocumentChanged);
    QTest::mouseMove(input, QPoint(20, 20));
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_GE(moved.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(changed.count(), 0) << "a click is no change";
    QTest::keyClick(input, Qt::Key_A);
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST(WebHtmlEditor, DefaultFontKeepsTheCaretSoTypingReplacesNothing) {
    EditorForm form;
    form.editor.SetDocumentHtml("<html><body><p>hello</p><p>world</p></body></html>");
    form.editor.Select({1, 3});
    EXPECT_EQ(form.editor.Selection().Start, 1);
    EXPECT_EQ(form.editor.Selection().End, 3);
    form.editor.Select({7, 7});
    Tavrel::DefaultFont::Apply(form.editor, "Arial", "18");
    form.editor.InsertText("X");
    const QString body = Body(form.editor);
    EXPECT_EQ(form.editor.RenderedText(), "hello\r\nwoXrld") << body.toStdString();
    EXPECT_TRUE(body.contains("face=\"Arial\"") && body.contains("size=\"5\""))
        << body.toStdString();
}
