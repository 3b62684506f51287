// The document with its text, read from the page without handing the document back in.
#include "app/editor/WebHtmlEditor.h"

#include "app/editor/EditorScripts.h"
#include "app/editor/PageBridge.h"

namespace Tavrel {

// The page makes the text of its body in the same turn as it reads the document and keeps it
// for the second read, so both are of one moment whatever the user types meanwhile.
void WebHtmlEditor::ReadDocumentText(DocumentTextRead done) {
    ReadDocumentText(std::move(done), false);
}

void WebHtmlEditor::ReadDocumentTextGiven(DocumentTextRead done) {
    ReadDocumentText(std::move(done), true);
}

void WebHtmlEditor::ReadDocumentText(DocumentTextRead done, bool holdsInput) {
    const quint64 id = m_Bridge->NewId();
    const QString readAndKeep =
        QStringLiteral("(function (h) { if (typeof h === 'string')"
                       " (window.textOf = window.textOf || {})[%1] ="
                       " %2(document.body || document.documentElement); return h; })(%3)")
            .arg(id)
            .arg(Script("renderText"), Script("readDocument"));
    const QString kept = QStringLiteral("(function (t) { var v = t ? t[%1] : undefined;"
                                        " if (t) delete t[%1]; return v; })(window.textOf)")
                             .arg(id);
    auto again = [this, done, holdsInput](TextRead) {
        ReadDocumentText(done, holdsInput);
    };
    auto failed = [this, id, done] {
        Ask(QStringLiteral("window.textOf && delete window.textOf[%1]").arg(id));
        done(std::nullopt);
    };
    m_Bridge->Take(readAndKeep,
                   AgainIfRenewed(
                       again,
                       [this, kept, again, failed, done](const std::optional<QString>& html) {
                           if (!html)
                               return failed();
                           m_Bridge->Take(kept,
                                          AgainIfRenewed(again,
                                                         [html = *html, done](
                                                             const std::optional<QString>& text) {
                                                             if (!text)
                                                                 return done(std::nullopt);
                                                             done(DocumentText{html, *text});
                                                         }),
                                          true);
                       },
                       true),
                   false, holdsInput);
}

} // namespace Tavrel
