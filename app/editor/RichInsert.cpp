#include "app/editor/RichInsert.h"

#include "app/editor/HtmlEditor.h"

namespace Tavrel {

void RichInsert::Html(HtmlEditor& editor, const QString& html, Done done) {
    Try(editor, html, 1, std::move(done));
}

void RichInsert::Try(HtmlEditor& editor, const QString& html, int tries, Done done) {
    editor.ReadDocument([&editor, html, tries, done](const std::optional<QString>& before) {
        editor.InsertHtml(html);
        editor.Focus();
        editor.ReadDocument(
            [&editor, html, tries, done, before](const std::optional<QString>& after) {
                // A read that failed shows no change.
                const bool changed = before && after && *after != *before;
                if (changed || html.isEmpty() || tries >= MaxTries)
                    return done(changed);
                Try(editor, html, tries + 1, done);
            });
    });
}

void RichInsert::Line(HtmlEditor& editor, Done done) {
    Html(editor, QStringLiteral("<HR>"), std::move(done));
}

} // namespace Tavrel
