#pragma once

#include "app/editor/HtmlEditor.h"
#include "app/editor/WebHtmlEditor.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <utility>

namespace Testing {

// Waits for an answer of the page; one that never comes fails the test, never taken as empty.
// A megabyte document read back on a machine at load 50 takes minutes, so the limit is wide.
template <typename Answer> void AwaitAnswer(const Answer& answer) {
    if (!QTest::qWaitFor([&answer] { return answer->has_value(); }, 300000))
        ADD_FAILURE() << "the editor's page did not answer within five minutes";
}

// The rich editor's answers, waited for by the test: the window never waits for them.
inline std::optional<QString> DocumentOf(Tavrel::HtmlEditor& editor) {
    auto answer = std::make_shared<std::optional<std::optional<QString>>>();
    editor.ReadDocument([answer](const std::optional<QString>& html) { *answer = html; });
    AwaitAnswer(answer);
    return answer->value_or(std::nullopt);
}

inline std::optional<QString> TextOf(Tavrel::HtmlEditor& editor, const QString& html) {
    auto answer = std::make_shared<std::optional<std::optional<QString>>>();
    editor.ReadText(html, [answer](const std::optional<QString>& text) { *answer = text; });
    AwaitAnswer(answer);
    return answer->value_or(std::nullopt);
}

inline std::optional<Tavrel::HtmlEditor::DocumentText> DocumentTextOf(Tavrel::HtmlEditor& editor) {
    auto answer =
        std::make_shared<std::optional<std::optional<Tavrel::HtmlEditor::DocumentText>>>();
    editor.ReadDocumentText(
        [answer](const std::optional<Tavrel::HtmlEditor::DocumentText>& read) { *answer = read; });
    AwaitAnswer(answer);
    return answer->value_or(std::nullopt);
}

// Empty when the editor did not answer.
inline QString DocumentHtml(Tavrel::HtmlEditor& editor) {
    return DocumentOf(editor).value_or(QString());
}

inline QString RenderedText(Tavrel::HtmlEditor& editor) {
    const std::optional<QString> html = DocumentOf(editor);
    return html ? TextOf(editor, *html).value_or(QString()) : QString();
}

// A script in the editor's page after the calls given before it, and its answer.
inline QVariant InPage(Tavrel::WebHtmlEditor& editor, const QString& script) {
    DocumentOf(editor);
    auto answer = std::make_shared<std::optional<QVariant>>();
    editor.View()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                         [answer](const QVariant& value) { *answer = value; });
    AwaitAnswer(answer);
    return answer->value_or(QVariant());
}

// The selection as offsets into the body's text, as the user makes it with the mouse.
inline void SelectText(Tavrel::WebHtmlEditor& editor, int start, int end) {
    InPage(editor, QStringLiteral(R"JS((function (start, end) {
      var r = document.createRange(), seen = 0;
      var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (var n = walk.nextNode(); n; n = walk.nextNode()) {
        var length = n.data.length;
        if (start >= seen && start <= seen + length) r.setStart(n, start - seen);
        if (end >= seen && end <= seen + length) { r.setEnd(n, end - seen); break; }
        seen += length;
      }
      window.getSelection().removeAllRanges();
      window.getSelection().addRange(r);
      return true;
    })(%1, %2))JS")
                       .arg(start)
                       .arg(end));
}

// The offsets of the selection's start and end in the body's text.
inline std::pair<int, int> SelectionOf(Tavrel::WebHtmlEditor& editor) {
    const QVariantList range = InPage(editor, QStringLiteral(R"JS((function () {
      var s = window.getSelection();
      if (s.rangeCount === 0) return [-1, -1];
      var r = s.getRangeAt(0);
      function offset(node, at) {
        var before = document.createRange();
        before.setStart(document.body, 0);
        before.setEnd(node, at);
        return before.toString().length;
      }
      return [offset(r.startContainer, r.startOffset), offset(r.endContainer, r.endOffset)];
    })())JS"))
                                   .toList();
    if (range.size() != 2)
        return {-1, -1};
    return {range.at(0).toInt(), range.at(1).toInt()};
}

} // namespace Testing
