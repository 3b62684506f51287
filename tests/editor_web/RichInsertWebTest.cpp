// Insertions into the real rich body: what the reader sees of them, and the user's clipboard.
#include "app/editor/RichInsert.h"
#include "app/editor/WebHtmlEditor.h"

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
    EXPECT_TRUE(Tavrel::RichInsert::Html(editor, QStringLiteral("one\r\ntwo\r\nGr\u00fc\u00dfe")));
    EXPECT_TRUE(editor.RenderedText().contains(QStringLiteral("one two Gr\u00fc\u00dfe")))
        << editor.RenderedText().toStdString();
    EXPECT_TRUE(Tavrel::RichInsert::Line(editor));
    EXPECT_TRUE(editor.DocumentHtml().contains(QStringLiteral("<hr>"), Qt::CaseInsensitive));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
}
