#include "app/editor/RichInsert.h"

#include "app/editor/HtmlEditor.h"

namespace Tavrel {

void RichInsert::Html(HtmlEditor& editor, const QString& html, Done done) {
    Try(editor, html, 1, std::move(done));
}

// The insert goes in turn with the keys and commands around it; only one the editor did not
// take is tried again.
void RichInsert::Try(HtmlEditor& editor, const QString& html, int tries, Done done) {
    editor.TryInsertHtml(html, [&editor, html, tries, done](bool changed) {
        if (changed || html.isEmpty() || tries >= MaxTries)
            return done(changed);
        Try(editor, html, tries + 1, done);
    });
    editor.Focus();
}

void RichInsert::Line(HtmlEditor& editor, Done done) {
    Html(editor, QStringLiteral("<HR>"), std::move(done));
}

} // namespace Tavrel
