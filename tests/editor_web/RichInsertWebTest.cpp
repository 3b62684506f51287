// Insertions into the real rich body: what the reader sees of them, and the user's clipboard.
#include "app/editor/RichInsert.h"
#include "app/editor/WebHtmlEditor.h"
#include "tests/editor_web/EditorAnswers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWebEngineView>

#include <gtest/gtest.h>

TEST(RichInsertWeb, TextFileLinesAndTheLineArriveAtTheCaret) {
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
    Tavrel::WebHtmlEditor editor;
    editor.View()->resize(600, 400);
    editor.View()->show();
    editor.SetDocumentHtml(QStringLiteral("<html><body><p>start</p></body></html>"));

    // A text file is taken as HTML: its lines arrive joined by blanks.
    std::optional<bool> changed;
    const auto done = [&changed](bool inserted) {
        changed = inserted;
    };
    Tavrel::RichInsert::Html(editor, QStringLiteral("one\r\ntwo\r\nGr\u00fc\u00dfe"), done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.has_value(); }, 60000));
    EXPECT_TRUE(*changed);
    const QString text = Testing::RenderedText(editor);
    EXPECT_TRUE(text.contains(QStringLiteral("one two Gr\u00fc\u00dfe"))) << text.toStdString();
    changed.reset();
    Tavrel::RichInsert::Line(editor, done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.has_value(); }, 60000));
    EXPECT_TRUE(*changed);
    EXPECT_TRUE(
        Testing::DocumentHtml(editor).contains(QStringLiteral("<hr>"), Qt::CaseInsensitive));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
}
