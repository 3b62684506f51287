// The rich body's editor on a real WebEngine page: commands by their DOM effect, and documents
// that come back as they went in.
#include "app/editor/WebHtmlEditor.h"
#include "app/editor/DefaultFont.h"
#include "app/editor/HtmlCommand.h"
#include "tests/editor_web/EditorAnswers.h"

#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/FontDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"
#include "smtp/PictureSource.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

using Tavrel::WebHtmlEditor;
namespace Cmd = Tavrel::HtmlCommand;

namespace {

// Each case builds a fresh form, so no case inherits another's document, selection or undo
// history. The view is sized and shown so that the page lays out and has a widget that takes
// input.
struct EditorForm {
    EditorForm() {
        editor.View()->resize(600, 400);
        editor.View()->show();
    }
    WebHtmlEditor editor;
};

// Returns the serialized document from its "<body" tag onward. The checks below then match only
// the body, whatever the head holds.
QString Body(WebHtmlEditor& editor) {
    const QString html = Testing::DocumentHtml(editor);
    const qsizetype start = html.indexOf("<body");
    return html.mid(start);
}

} // namespace

TEST(WebHtmlEditor, CommandsByTheirEffect) {
    // The three seams answer the input box, the font dialog and the file dialog at once. This lets
    // Hyperlink, Font and Picture run to their end with no user.
    Platform::InputBoxSeam::SetHandler([](const QString&, const QString&, const QString&) {
        return QStringLiteral("http://x.org/");
    });
    // Bold is flipped from the font the page reports. With the plain "word" the answer is bold
    // Courier New at 24 points, which the Font row expects as face, size="6" and a <b> inside.
    Platform::FontDialogSeam::SetHandler([](const QFont& initial, const QString&) {
        QFont font(QStringLiteral("Courier New"));
        font.setPointSize(24);
        font.setBold(!initial.bold());
        return std::optional<QFont>(font);
    });
    Platform::CommonDialogSeam::SetHandler([](const Platform::CommonDialogSeam::Request&) {
        Platform::CommonDialogSeam::Answer answer;
        answer.accepted = true;
        // The chosen file's path holds an ampersand and spaces. The Picture row expects the &
        // written as &amp; and the spaces kept as they are.
        answer.files = {"/home/u/A&B pics/p 1.png"};
        return answer;
    });
    // Each row gives a command, its optional argument and a fragment the body must hold
    // afterwards. ForeColor's argument has red in its low byte: 0x0000FF gives #ff0000, the same
    // order HtmlColor shows in a later test.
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
    // Every case starts from the same one-word document, so every command acts on exactly "word".
    for (const auto& c : cases) {
        EditorForm form;
        form.editor.SetDocumentHtml("<html><body>word</body></html>");
        // Selecting everything first means each command applies to the whole word. Delete then
        // leaves an empty body.
        ASSERT_TRUE(form.editor.ExecCommand(Cmd::SelectAll));
        // The spy is made before the command, so a change signalled during ExecCommand is counted
        // as well.
        QSignalSpy changed(&form.editor, &WebHtmlEditor::DocumentChanged);
        EXPECT_TRUE(form.editor.ExecCommand(c.command, 0, c.argument)) << c.command;
        // The font dialog opens once the page has told the selection's font.
        EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 1; }, 60000)) << c.command;
        // The body is read only after a change was seen, because some commands finish after
        // ExecCommand returns.
        EXPECT_TRUE(Body(form.editor).contains(QString::fromUtf8(c.effect)))
            << c.command << ": " << Body(form.editor).toStdString();
    }
    // Empty handlers are set back so that tests run later get no fixed answers.
    Platform::InputBoxSeam::SetHandler({});
    Platform::CommonDialogSeam::SetHandler({});
    Platform::FontDialogSeam::SetHandler({});
}

// Unlink must strip the anchor and Undo must bring back its exact markup. Hyperlink with
// DontPrompt and no address gives false, and so does the unknown command number 4242.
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

// The fixture holds what lives outside plain body text. That includes a doctype and comments
// before html, in head and in body, a style rule, legacy body attributes, non-ASCII text, local
// and remote picture paths with & and spaces, and a bgsound element.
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
    // The first read is checked by fragments, because its serialization may differ from the
    // fixture's; only the listed parts must survive.
    const QString first = Testing::DocumentHtml(form.editor);
    for (const char* part :
         {"<!DOCTYPE html>", "<!-- before html -->", "p.note { color: red; }", "<!-- in head -->",
          "class=\"note\"", "<!-- in body -->", "background=\"/home/u/A&amp;B/back ground.jpg\"",
          "bgcolor=\"#ffeedd\"", "src=\"/home/u/A&amp;B/pic 1.png\"",
          "src=\"https://example.org/r.png\"", "<bgsound", "Grüße, Привет, 你好"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(part))) << part << "\n" << first.toStdString();
    // Loading the first read-back must give back exactly the same string, so one trip is enough to
    // reach a stable serialization.
    form.editor.SetDocumentHtml(first);
    EXPECT_EQ(Testing::DocumentHtml(form.editor), first) << "a second trip changes nothing";

    // The attribute is set by the name bgColor, and the check expects it read back as lowercase
    // bgcolor.
    form.editor.SetBodyAttribute("bgColor", "#000080");
    EXPECT_TRUE(Testing::DocumentHtml(form.editor).contains("bgcolor=\"#000080\""));
    // Removal must drop the attribute entirely, not leave it empty.
    form.editor.RemoveBodyAttribute("background");
    EXPECT_FALSE(Testing::DocumentHtml(form.editor).contains("background="));
}

// A document of any size comes back whole, and its relative picture references resolve against
// the page's base however it was loaded.
TEST(WebHtmlEditor, DocumentsOfAnySizeLoadReadBackAndShowTheirPictures) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.filePath("p.png")));
    // The picture's path relative to the page's base folder.
    const QString base = Qpx::PictureSource::PageBase().path();
    const QString path = folder.filePath("p.png");
    ASSERT_TRUE(path.startsWith(base));
    const QString relative = path.mid(base.size());
    const QString line = QString(1000, QChar('x'));
    // Paragraphs are added until the text reaches 10 KiB or 3 Mi characters. Each starts with the
    // length built so far, so every paragraph differs and a dropped or reordered piece fails the
    // contains check.
    for (const qsizetype size : {qsizetype(10 * 1024), qsizetype(3 * 1024 * 1024)}) {
        SCOPED_TRACE(size);
        QString paragraphs;
        while (paragraphs.size() < size)
            paragraphs += QStringLiteral("<p>%1 %2</p>").arg(paragraphs.size()).arg(line);
        paragraphs += QStringLiteral("<img id=\"pic\" src=\"%1\">").arg(relative);
        EditorForm form;
        form.editor.SetDocumentHtml("<!DOCTYPE html>\r\n<!-- before -->\r\n<html><body>" +
                                    paragraphs + "</body></html>");
        const QString back = Testing::DocumentHtml(form.editor);
        // The whole generated body must come back unchanged, and the doctype, CR LF and comment
        // before html must still lead the document.
        EXPECT_TRUE(back.contains(paragraphs)) << back.size();
        EXPECT_TRUE(back.startsWith("<!DOCTYPE html>\r\n<!-- before -->\r\n<html>"))
            << back.left(100).toStdString();
        // Asks the page for the picture's naturalWidth. The answer sits in a shared_ptr because
        // the callback can arrive after a timed-out wait has returned; it then writes into an
        // object that still exists. Returns -1 when no answer came within 60 s.
        const auto width = [&form] {
            auto answer = std::make_shared<QVariant>();
            form.editor.View()->page()->runJavaScript(
                "document.getElementById('pic').naturalWidth", QWebEngineScript::ApplicationWorld,
                [answer](const QVariant& value) { *answer = value; });
            // No answer is no width: the wait below goes on asking.
            if (!QTest::qWaitFor([answer] { return answer->isValid(); }, 60000))
                return -1;
            return answer->toInt();
        };
        // The picture is 3 by 2 pixels, so a width of 3 means the relative src resolved and
        // decoded. The picture may load after the document, so the check polls.
        EXPECT_TRUE(QTest::qWaitFor([&] { return width() == 3; }, 30000));
    }
}

// TextOf turns paragraphs and <br> into CR LF and drops style content. For example,
// "<p>one</p><p>two<br>three</p>" gives "one\r\ntwo\r\nthree".
TEST(WebHtmlEditor, TextOfDocumentsAndInsertions) {
    EditorForm form;
    EXPECT_EQ(Testing::TextOf(form.editor, "<p>one</p><p>two<br>three</p><style>x{}</style>"),
              "one\r\ntwo\r\nthree");
    form.editor.SetDocumentHtml("<html><body><p>hello</p></body></html>");
    // InsertText puts its argument in as text at the caret, which sits before "hello" after
    // loading. Its markup characters are therefore serialized as entities.
    form.editor.InsertText("<b>not bold</b> ");
    EXPECT_TRUE(Body(form.editor).contains("&lt;b&gt;not bold&lt;/b&gt; hello"));
    // InsertHtml inserts markup. The rendered text "<b>not bold</b> ithello" shows it landed at
    // the caret, after the earlier insertion and before "hello".
    form.editor.InsertHtml("<i>it</i>");
    EXPECT_TRUE(Body(form.editor).contains("<i>it</i>"));
    EXPECT_TRUE(Testing::RenderedText(form.editor).contains("<b>not bold</b> ithello"))
        << Testing::RenderedText(form.editor).toStdString() << Body(form.editor).toStdString();
    // HtmlColor reverses the byte order: 0x00336699 has 0x99 in its low byte, which becomes the
    // leading red pair, giving "#996633".
    EXPECT_EQ(WebHtmlEditor::HtmlColor(0x00336699), "#996633");
    // The document with its text, read together: the text is that of the document read, also
    // when both cross in several pieces.
    for (const qsizetype size : {qsizetype(0), qsizetype(700 * 1024)}) {
        SCOPED_TRACE(size);
        // With size 0 the extra text is empty. With 700 KiB it is many paragraphs carrying a
        // no-break space and bold text, large enough for the read to cross in several pieces.
        QString more;
        while (more.size() < size)
            more += QStringLiteral("<p>%1 and more\u00a0<b>bold</b></p>").arg(more.size());
        form.editor.SetDocumentHtml("<html><body><p>a<br>b</p><style>x{}</style>" + more +
                                    "</body></html>");
        // DocumentTextOf returns an optional read of both forms. Its Html must equal a separate
        // DocumentHtml call, and its Text must equal TextOf applied to that Html, so both come
        // from the same document.
        const auto read = Testing::DocumentTextOf(form.editor);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Html, Testing::DocumentHtml(form.editor));
        // "a<br>b" at the start of the body gives "a\r\nb".
        EXPECT_TRUE(read->Text.startsWith("a\r\nb")) << read->Text.left(40).toStdString();
        EXPECT_EQ(read->Text, Testing::TextOf(form.editor, read->Html));
    }
}

TEST(WebHtmlEditor, InputReachesTheProgramWithPageScriptsOff) {
    EditorForm form;
    form.editor.SetDocumentHtml("<html><body><p>typed here</p></body></html>");
    // Waits until the document is loaded, so the input below reaches the page at once.
    Testing::DocumentOf(form.editor); // loaded: input reaches the page at once
    // The view's focus proxy is the widget that receives its input events, so mouse and key events
    // are sent there.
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
    // A click raises Clicked and at least one MouseMoved, but no DocumentChanged.
    EXPECT_EQ(changed.count(), 0) << "a click is no change";
    // One printable key gives one KeyPressed and one DocumentChanged.
    QTest::keyClick(input, Qt::Key_A);
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // Each press says whether it should change the document. Copy, select all and a caret move
    // must not; Return, Backspace and cut must.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool edits;
    } presses[] = {
        {Qt::Key_C, Qt::ControlModifier, false},   {Qt::Key_A, Qt::ControlModifier, false},
        {Qt::Key_Left, Qt::NoModifier, false},     {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Backspace, Qt::NoModifier, true}, {Qt::Key_X, Qt::ControlModifier, true}};
    for (const auto& press : presses) {
        SCOPED_TRACE(int(press.key));
        // The spy is cleared before each press, so the count belongs to that key alone.
        changed.clear();
        QTest::keyClick(input, press.key, press.modifiers);
        EXPECT_EQ(changed.count(), press.edits ? 1 : 0);
    }
}

// The window answers the first key of a new message with a change (the default font) while the
// page is busy: every key reaches the page in the order typed and is told once; the change lands
// whole where it was given, after the key that brought it and before the keys typed after, and
// replaces nothing.
TEST(WebHtmlEditor, KeysAnsweredWithAChangeAllLandInOrder) {
    EditorForm form;
    form.editor.SetDocumentHtml("<html><body><p>hello</p></body></html>");
    // Puts the caret at offset 5 of the first paragraph's text node, right after "hello".
    Testing::InPage(form.editor, "var t = document.body.firstChild.firstChild;"
                                 "window.getSelection().collapse(t, 5); true");
    QWidget* input = form.editor.View()->focusProxy();
    ASSERT_NE(input, nullptr);
    QSignalSpy keys(&form.editor, &WebHtmlEditor::KeyPressed);
    // This slot is connected after the spy, so the spy has already counted when it runs.
    // keys.count() is therefore 1 on the first key, and only that key is answered with the
    // insertion of "X".
    QObject::connect(&form.editor, &WebHtmlEditor::KeyPressed, &form.editor, [&form, &keys] {
        if (keys.count() == 1)
            form.editor.InsertText("X");
    });
    // The page is busy meanwhile, as on a loaded machine, where it would take the keys first.
    form.editor.View()->page()->runJavaScript(
        "var until = Date.now() + 3000; while (Date.now() < until) {} true",
        QWebEngineScript::ApplicationWorld);
    // The three keys are sent while the page is still in its 3-second busy loop.
    QTest::keyClicks(input, "abc");
    // Nine characters are "hello" plus a, X, b and c. The wait ends once every key and the
    // insertion have landed.
    EXPECT_TRUE(
        QTest::qWaitFor([&form] { return Testing::RenderedText(form.editor).size() == 9; }, 60000));
    const QString text = Testing::RenderedText(form.editor);
    // X must stand after the a that brought it and before b and c, with nothing replaced.
    EXPECT_EQ(text, u"helloaXbc") << Body(form.editor).toStdString();
    EXPECT_EQ(keys.count(), 3);
}

// The caret stays where it was, also where the end of one line and the start of the next are
// the same place in the text.
TEST(WebHtmlEditor, DefaultFontKeepsTheCaretSoTypingReplacesNothing) {
    // Each case gives a body, a script that places the caret, and the rendered text expected after
    // the default font is applied and "X" is typed. The cases include caret places where one
    // line's end and the next line's start coincide.
    const struct {
        const char* Body;
        const char* Caret; // a script that puts the caret
        const char* Typed;
    } cases[] = {
        {"<p>hello</p><p>world</p>", "collapse(document.body.lastChild.firstChild, 2)",
         "hello\r\nwoXrld"},
        {"hello<br><br>", "collapse(document.body, 2)", "hello\r\nX"},
        {"hello<br>world", "collapse(document.body.lastChild, 0)", "hello\r\nXworld"},
        {"hello<br>world", "collapse(document.body.firstChild, 5)", "helloX\r\nworld"},
        {"<div>hello</div><div>world</div>", "collapse(document.body.lastChild.firstChild, 0)",
         "hello\r\nXworld"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        EditorForm form;
        form.editor.SetDocumentHtml(QStringLiteral("<html><body>%1</body></html>").arg(c.Body));
        // The Caret script is appended to window.getSelection(), so "collapse(document.body, 2)"
        // places the caret after "hello" and the first <br>.
        Testing::InPage(form.editor, QStringLiteral("window.getSelection().%1; true").arg(c.Caret));
        // The check below expects the size "18" given here to be written as size="5", together
        // with face="Arial".
        Tavrel::DefaultFont::Apply(form.editor, "Arial", "18");
        // X must land where the caret was put. In the second case that is after the first <br>, so
        // the rendered text is "hello\r\nX".
        form.editor.InsertText("X");
        const QString body = Body(form.editor);
        EXPECT_EQ(Testing::RenderedText(form.editor), QString::fromUtf8(c.Typed))
            << body.toStdString();
        EXPECT_TRUE(body.contains("face=\"Arial\"") && body.contains("size=\"5\""))
            << body.toStdString();
    }
}

TEST(WebHtmlEditor, TheFontTheUserKeepsInTheFontDialogIsWrittenAsAFace) {
    QString shown;
    // The handler returns the font the page reported, unchanged, and records its family, as when
    // the user closes the dialog without picking.
    Platform::FontDialogSeam::SetHandler([&shown](const QFont& initial, const QString&) {
        shown = initial.family();
        return std::optional<QFont>(initial);
    });
    EditorForm form;
    form.editor.SetDocumentHtml("<html><body><p>word</p></body></html>");
    ASSERT_TRUE(form.editor.ExecCommand(Cmd::SelectAll));
    QSignalSpy changed(&form.editor, &WebHtmlEditor::DocumentChanged);
    ASSERT_TRUE(form.editor.ExecCommand(Cmd::Font));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 1; }, 60000));
    Platform::FontDialogSeam::SetHandler({});
    // A non-empty family shows the page did report the selection's font to the dialog.
    ASSERT_FALSE(shown.isEmpty());
    const QString body = Body(form.editor);
    // Even a kept font is written as a face attribute with the reported family.
    EXPECT_TRUE(body.contains(QStringLiteral("face=\"%1\"").arg(shown))) << body.toStdString();
    // The font goes into a font element inside the paragraph; the body tag itself gains no style
    // attribute.
    EXPECT_TRUE(body.startsWith(QStringLiteral("<body><p><font"))) << "the body keeps no style";
}
