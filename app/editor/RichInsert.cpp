#include "app/editor/RichInsert.h"

#include "app/editor/HtmlEditor.h"

namespace Tavrel {

bool RichInsert::Html(HtmlEditor& editor, const QString& html) {
    bool changed = false;
    for (int tries = 0; tries < MaxTries && !changed; ++tries) {
        const QString before = editor.DocumentHtml();
        editor.InsertHtml(html);
        editor.Focus();
        changed = editor.DocumentHtml() != before;
        if (html.isEmpty())
            break;
    }
    return changed;
}

bool RichInsert::Line(HtmlEditor& editor) {
    return Html(editor, QStringLiteral("<HR>"));
}

} // namespace Tavrel
